# fu_add_library(<name> FOLDER <path under src/> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
#
# Builds one library from every source below src/<FOLDER>. Its headers are reached as
# "<FOLDER>/Header.h" through an include root of its own, so a library can include the
# headers of exactly the libraries it links: an include across the library graph fails
# to build instead of creeping in.
function(fu_add_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  set(src_dir ${PROJECT_SOURCE_DIR}/src/${ARG_FOLDER})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src_dir}/*.cpp ${src_dir}/*.h)
  file(GLOB_RECURSE compiled CONFIGURE_DEPENDS ${src_dir}/*.cpp)

  # Private include root: <build>/include/<name>/<FOLDER> -> src/<FOLDER>
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(link_parent ${root}/${ARG_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${src_dir} ${root}/${ARG_FOLDER} SYMBOLIC)

  if(compiled)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
endfunction()

# fu_add_test(<name> FOLDER <path under tests/> DEPS ...)
# One test program per folder of tests/, discovered by ctest when the tests run; each
# test is labelled with its folder (ctest -L '^ledger$' runs the ledger folder's tests).
# PLAIN_APPLICATION: the program runs under a plain QApplication instead of the window
# kit's, for the tests of the layers below the kit.
function(fu_add_test name)
  cmake_parse_arguments(ARG "PLAIN_APPLICATION" "FOLDER" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/tests/${ARG_FOLDER}/*.cpp ${PROJECT_SOURCE_DIR}/tests/${ARG_FOLDER}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # The program's own folder is an include root, so a file in a subfolder names a file of
  # the folder without "../".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/${ARG_FOLDER})
  if(ARG_PLAIN_APPLICATION)
    target_link_libraries(${name} PRIVATE fu_testsupport fu_testapp_plain ${ARG_DEPS})
  else()
    target_link_libraries(${name} PRIVATE fu_testsupport fu_testapp_kit ${ARG_DEPS})
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON UNITY_BUILD ${FU_UNITY_TESTS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 LABELS ${ARG_FOLDER})
endfunction()
