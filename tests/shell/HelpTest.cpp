// Help: the help file beside the program, the Help menu's contents and search, and the
// help pages the program ships.

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "StartupTestSupport.h"
#include "platform/forms/MenuItem.h"
#include "platform/system/HelpViewer.h"
#include "shell/mnuKD.h"

#ifndef FU_SHIPPED_HELP_DIR
#error "the help tests read the shipped help pages (FU_SHIPPED_HELP_DIR)"
#endif

namespace shell_test {
namespace {

using fu::forms::Forms;

// Uses the shell fixture unchanged; programDir and helpCalls come from it.
class HelpTest : public ShellTest {};

TEST_F(HelpTest, TheHelpFileIsTheProgramFoldersWithOneSeparator) {
    struct Case {
        const char* folder;
        const char* file;
    };
    // The folder is trimmed of surrounding spaces and of a trailing slash before "/kd.HLP" is
    // appended. So "/opt/fleet/" and "/opt/fleet" give the same file, and "/" gives "/kd.HLP"
    // rather than "//kd.HLP".
    for (const Case c : {Case{"/opt/fleet", "/opt/fleet/kd.HLP"}, Case{"/opt/fleet/", "/opt/fleet/kd.HLP"},
                         Case{"/", "/kd.HLP"}, Case{"  /opt/fleet  ", "/opt/fleet/kd.HLP"}}) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(ShellHelp::HelpFileIn(c.folder), c.file);
    }
    // InitHelp keeps the owner handle in HelpOwner and builds HelpFile from the program's own
    // folder.
    ShellHelp::InitHelp(4711);
    EXPECT_EQ(KDGlobals::HelpOwner, 4711);
    EXPECT_EQ(KDGlobals::HelpFile, programDir.string() + "/kd.HLP");
}

TEST_F(HelpTest, TheHelpMenuOpensTheContentsAndTheSearchWithAnEmptyKey) {
    auto& w = Forms::get<mnuKD>();
    w.Show(fu::forms::Modeless);
    settle();
    std::vector<fu::forms::MousePointer> pointerDuringCall;
    // The installed engine records each call and samples the screen pointer while it runs, which
    // shows whether the hourglass is up during the help call.
    ShellHelp::installHelpEngine([&](const ShellHelp::HelpCall& c) {
        helpCalls.push_back(c);
        pointerDuringCall.push_back(fu::forms::screenPointer());
    });
    w.Item("KD_Contents")->trigger();
    w.Item("KD_Search")->trigger();

    ASSERT_EQ(helpCalls.size(), 2u);
    const std::string file = programDir.string() + "/kd.HLP";
    EXPECT_EQ(helpCalls[0].command, ShellHelp::HelpCall::Contents);
    EXPECT_EQ(helpCalls[1].command, ShellHelp::HelpCall::PartialKey);
    for (const auto& c : helpCalls) {
        EXPECT_EQ(c.helpFile, file);
        EXPECT_EQ(c.owner, KDGlobals::HelpOwner);
        // Both menu items pass an empty key. Search sends it as a PartialKey call, so the viewer
        // opens its search with nothing typed.
        EXPECT_EQ(c.key, "");
    }
    EXPECT_EQ(pointerDuringCall,
              (std::vector<fu::forms::MousePointer>{fu::forms::PointerHourglass, fu::forms::PointerHourglass}));
    // After both calls the pointer is back to the default.
    EXPECT_EQ(fu::forms::screenPointer(), fu::forms::PointerDefault);
}

// The shipped pages: each has a title and index keys, every link of a page leads to a
// page that is there, and the viewer's search finds the shell's windows by their names.
TEST_F(HelpTest, TheShippedPagesAreLinkedTitledAndFoundBySearch) {
    const QDir pages(QStringLiteral(FU_SHIPPED_HELP_DIR "/kd"));
    ASSERT_TRUE(pages.exists("index.html"));
    const QRegularExpression title("<title>([^<]+)</title>");
    const QRegularExpression keywords("<meta name=\"keywords\" content=\"([^\"]+)\">");
    const QRegularExpression link("href=\"([^\"]+)\"");
    // Every .html page in the kd folder must carry a title and a keywords meta tag. Each href must
    // name a file that exists in that same folder.
    for (const QString& name : pages.entryList({"*.html"})) {
        SCOPED_TRACE(name.toStdString());
        QFile f(pages.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(title.match(html).hasMatch());
        EXPECT_TRUE(keywords.match(html).hasMatch());
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(pages.exists(target)) << target.toStdString();
        }
    }

    // The search reads the help file one level above the pages folder. Each typed phrase must rank
    // the given page first, not merely find it.
    const std::string helpFile = std::string(FU_SHIPPED_HELP_DIR) + "/../kd.HLP";
    struct Case {
        const char* typed;
        const char* firstTitle;
    };
    for (const Case c :
         {Case{"About", "The start-up window and About Fleet Upkeep"}, Case{"technical support", "Technical support"},
          Case{"log on", "Logging on"}, Case{"compact", "Compacting and repairing the database"},
          Case{"wait", "The wait window"}, Case{"main window", "The main window and its menus"}}) {
        SCOPED_TRACE(c.typed);
        const auto hits = fu::sys::Help::search(helpFile, c.typed);
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.front().title, c.firstTitle);
    }
}

}  // namespace
}  // namespace shell_test
