#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace fu::sys {

// The help viewer: HTML help pages shipped beside the program stand in for its help
// file. For the help file "<folder>/kd.HLP" the pages are in "<folder>/help/kd/" (the
// file's name without extension, in lower case; or "<folder>/help/" itself when that
// folder is missing and "help/" holds the contents page), with the contents page
// "index.html". Folder and file names are found without regard to case.
// A page's <title> names it in the search list, and its
// <meta name="keywords" content="first key; second key"> gives its index keys.
namespace Help {

// The folder of the help file's pages, ending in "/".
std::string pagesFolder(const std::string& helpFile);

// Opens the viewer (one window, reused) at the contents page.
void showContents(const std::string& helpFile);
// Opens the viewer with its search box holding key and the focus in it; the list under
// the box offers the pages whose title or index keys begin with the typed text, then
// those whose text holds it anywhere.
void showSearch(const std::string& helpFile, const std::string& key = "");

// One line of the search list.
struct SearchHit {
    std::string title;
    std::string page;  // full path of the page
};
// The search of the viewer, by itself: pages matching text in the order the list shows.
std::vector<SearchHit> search(const std::string& helpFile, const std::string& text);

// Closes the viewer when it is open.
void close();

// How the viewer's window is placed each time it opens, installed by the program at
// start-up (the window kit's placement lies above this layer); without one, the
// window manager places it.
void setWindowPlacer(std::function<void(QWidget&)> placer);

}  // namespace Help
}  // namespace fu::sys
