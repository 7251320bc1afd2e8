/*
 * Tests the help viewer: how a help file's path leads to its folder of HTML pages, how pages are
 * searched and ranked, and the one top-level HelpViewer window with its pageView, searchResults
 * and searchBox children. SetUp writes three pages into Help/KD, while the help file is named
 * kd.HLP, so every lookup has to ignore letter case. Each page has a title and a keywords meta
 * tag, and search reads both. TearDown closes the viewer and processes events so the window is
 * gone before the next test.
 */
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <filesystem>
#include <fstream>

#include "TestEnvironment.h"
#include "platform/system/HelpViewer.h"

namespace {

namespace fs = std::filesystem;
namespace Help = fu::sys::Help;

QWidget* viewerWindow() {
    // Only a visible window with this object name counts, so a hidden or closed viewer gives
    // nullptr.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HelpViewer" && w->isVisible()) return w;
    return nullptr;
}

class HelpViewerTest : public fu::test::FuTest {
protected:
    void SetUp() override {
        FuTest::SetUp();
        // The pages folder spelled in another case than the help file's name.
        pages = dataDir() / "Help" / "KD";
        // The help file would sit at dataDir/kd.HLP, and its pages in Help/KD beside it.
        fs::create_directories(pages);
        page("index.html", "Fleet Upkeep Help", "contents",
             "<h1>Contents</h1><a href=\"odometer.html\">Odometer readings</a>");
        page("odometer.html", "Odometer Readings", "odometer; readings; entering", "How to enter a reading.");
        page("posting.html", "Posting Transactions", "posting; roll-ups",
             "Posting adds each transaction to the cost roll-ups, including brake repairs.");
        helpFile = dataPath("kd.HLP");
    }
    void TearDown() override {
        Help::close();
        QApplication::processEvents();
        FuTest::TearDown();
    }
    void page(const char* name, const char* title, const char* keys, const char* body) {
        // Keys are written separated by "; ", and the search tests match on the start of each one.
        std::ofstream(pages / name) << "<html><head><title>" << title << "</title><meta name=\"keywords\" content=\""
                                    << keys << "\"></head><body>" << body << "</body></html>";
    }

    fs::path pages;
    std::string helpFile;
};

TEST_F(HelpViewerTest, PagesFolderFollowsTheHelpFilesName) {
    // The folder is returned with its on-disk spelling, Help/KD, and a trailing slash.
    EXPECT_EQ(Help::pagesFolder(helpFile), pages.string() + "/");
    // A backslash path with an upper-case name gives the same folder.
    EXPECT_EQ(Help::pagesFolder(dataDir().string() + "\\KD.HLP"), pages.string() + "/");
}

TEST_F(HelpViewerTest, PagesDirectlyInTheHelpFolderServeToo) {
    const fs::path flat = dataDir() / "flat" / "help";
    fs::create_directories(flat);
    std::ofstream(flat / "INDEX.HTML") << "<html><body>Contents</body></html>";
    // With no kd subfolder, a help folder holding an index page (here INDEX.HTML) is used itself.
    EXPECT_EQ(Help::pagesFolder(dataPath("flat/kd.HLP")), flat.string() + "/");
    // When nothing exists, the result is help/kd/ spelled as in the help file's name.
    EXPECT_EQ(Help::pagesFolder(dataPath("none/kd.HLP")), dataPath("none/help/kd/")) << "where they belong";
}

TEST_F(HelpViewerTest, ContentsOpensOffscreenAtTheContentsPage) {
    Help::showContents(helpFile);
    QWidget* w = viewerWindow();
    ASSERT_NE(w, nullptr);
    auto* view = w->findChild<QTextBrowser*>("pageView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(fs::path(view->source().toLocalFile().toStdString()), pages / "index.html");
    EXPECT_NE(view->toPlainText().indexOf("Odometer readings"), -1);
    auto* list = w->findChild<QListWidget*>("searchResults");
    ASSERT_NE(list, nullptr);
    // 3 is every page SetUp wrote.
    EXPECT_EQ(list->count(), 3) << "the list starts as an index of every page";
    // A second call reuses the one window.
    Help::showContents(helpFile);
    int viewers = 0;
    for (QWidget* t : QApplication::topLevelWidgets()) viewers += t->objectName() == "HelpViewer" && t->isVisible();
    EXPECT_EQ(viewers, 1);
}

TEST_F(HelpViewerTest, SearchBoxListsMatchingPagesAndOpensTheChosenOne) {
    Help::showSearch(helpFile, "");
    QWidget* w = viewerWindow();
    ASSERT_NE(w, nullptr);
    auto* box = w->findChild<QLineEdit*>("searchBox");
    auto* list = w->findChild<QListWidget*>("searchResults");
    auto* view = w->findChild<QTextBrowser*>("pageView");
    ASSERT_TRUE(box && list && view);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(list->count(), 3) << "an empty search offers every page";
    // Setting the text updates the list without pressing Enter.
    box->setText("read");
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Odometer Readings");
    // Enter opens odometer.html, the page listed first.
    emit box->returnPressed();
    EXPECT_EQ(fs::path(view->source().toLocalFile().toStdString()), pages / "odometer.html");
}

// An index reads in title order, whatever the pages' file names.
TEST_F(HelpViewerTest, TheListIsInTitleOrderWithinEachKindOfMatch) {
    // zz-about.html sorts last by file name, but its title puts it first.
    page("zz-about.html", "About Fleet Upkeep", "about", "Version and the odometer of the program.");
    std::vector<std::string> titles;
    for (const auto& hit : Help::search(helpFile, "")) titles.push_back(hit.title);
    // An empty search lists all four pages by title.
    EXPECT_EQ(titles, (std::vector<std::string>{"About Fleet Upkeep", "Fleet Upkeep Help", "Odometer Readings",
                                                "Posting Transactions"}));
    titles.clear();
    // For "odo", Odometer Readings comes first because its title starts with the letters. About
    // Fleet Upkeep (odometer in its text) and Fleet Upkeep Help (its link text) follow in title
    // order. Posting Transactions does not contain "odo".
    for (const auto& hit : Help::search(helpFile, "odo")) titles.push_back(hit.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Odometer Readings", "About Fleet Upkeep", "Fleet Upkeep Help"}))
        << "titles and keys that start with the letters first, then the pages that hold them";
}

TEST_F(HelpViewerTest, PartialKeySearch) {
    // Each case gives the typed text and the titles expected in order. An empty list means no
    // match.
    struct Case {
        const char* typed;
        std::vector<std::string> titles;
    } cases[] = {
        {"odo", {"Odometer Readings", "Fleet Upkeep Help"}},  // start of a title, then the link text
        {"ROLL", {"Posting Transactions"}},                   // start of a key, any case
        {"brake", {"Posting Transactions"}},                  // anywhere in the text
        {"entering", {"Odometer Readings"}},                  // start of a later key
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> titles;
        for (const auto& hit : Help::search(helpFile, c.typed)) titles.push_back(hit.title);
        EXPECT_EQ(titles, c.titles) << c.typed;
    }
}

TEST_F(HelpViewerTest, MissingPagesAreReportedInTheViewer) {
    // Neither the help file nor its pages exist, but the viewer still opens and reports the
    // missing pages in its page view.
    Help::showContents(dataPath("elsewhere/xx.HLP"));
    QWidget* w = viewerWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->findChild<QTextBrowser*>("pageView")->toPlainText().indexOf("were not found"), -1);
}

}  // namespace
