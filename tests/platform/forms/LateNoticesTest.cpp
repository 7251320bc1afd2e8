// Late notices wait their turn: a notice that comes while the program waits (a lock wait's
// pauses), runs a posting or start-up check, or holds a procedure's transaction shows once
// that has ended, never inside it although window events run there; notices show one at a
// time, in order, each once, and never inside the call that brings them.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "platform/db/TransactionScope.h"
#include "platform/forms/LateNotices.h"
#include "platform/forms/TypeAhead.h"
#include "platform/system/ProgramWork.h"

namespace fu::forms::test {
namespace {

// Lets the window events that are waiting run, as the program's pauses and boxes do, and
// returns once a marker posted after them has run.
void letWindowEventsRun() {
    bool marker = false;
    QTimer::singleShot(0, [&marker] { marker = true; });
    ASSERT_TRUE(fu::test::waitUntil([&marker] { return marker; }));
}

struct Busy {
    const char* name;
    std::function<std::shared_ptr<void>(fu::db::Session&)> begin;  // the work, for as long as it is kept
};

void PrintTo(const Busy& b, std::ostream* os) { *os << b.name; }

class LateNoticesTest : public DataTest, public ::testing::WithParamInterface<Busy> {};

TEST_P(LateNoticesTest, ANoticeThatComesDuringTheWorkShowsOnceAfterItNeverInside) {
    std::vector<std::string> events;
    {
        const std::shared_ptr<void> work = GetParam().begin(*other);
        EXPECT_FALSE(programFree());
        showLateNotice([&events] { events.push_back("notice"); });
        // The work lets window events run meanwhile (a pause, a box of its own): the notice
        // waits.
        letWindowEventsRun();
        letWindowEventsRun();
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(lateNoticesWaiting(), 1u);
        events.push_back("work ends");
    }
    EXPECT_TRUE(programFree());
    ASSERT_TRUE(fu::test::waitUntil([&events] { return events.size() == 2; }));
    letWindowEventsRun();
    EXPECT_EQ(events, (std::vector<std::string>{"work ends", "notice"}));
    EXPECT_EQ(lateNoticesWaiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Work, LateNoticesTest,
    ::testing::Values(
        Busy{"LockWait",
             [](fu::db::Session&) { return std::static_pointer_cast<void>(std::make_shared<BusyScope>()); }},
        Busy{"PostingRunOrStartUpChecks",
             [](fu::db::Session&) { return std::static_pointer_cast<void>(std::make_shared<fu::sys::ProgramWork>()); }},
        Busy{"ProcedureTransaction",
             [](fu::db::Session& session) {
                 return std::static_pointer_cast<void>(std::make_shared<fu::db::TransactionScope>(session));
             }},
        // Two at once: the notice waits for the last of them.
        Busy{"LockWaitInsideATransaction",
             [](fu::db::Session& session) {
                 auto both = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>();
                 both->first = std::make_shared<fu::db::TransactionScope>(session);
                 both->second = std::make_shared<BusyScope>();
                 return std::static_pointer_cast<void>(both);
             }}),
    [](const ::testing::TestParamInfo<Busy>& info) { return std::string(info.param.name); });

class LateNoticeOrder : public FormsTest {};

TEST_F(LateNoticeOrder, NoticesShowOneAtATimeInOrderAndNeverInsideTheCallThatBringsThem) {
    std::vector<std::string> events;
    showLateNotice([&events] {
        events.push_back("first begins");
        // Another comes while the first is on the screen (its box's loop runs): it waits.
        showLateNotice([&events] { events.push_back("third"); });
        letWindowEventsRun();
        events.push_back("first ends");
    });
    showLateNotice([&events] { events.push_back("second"); });
    EXPECT_TRUE(events.empty()) << "shown inside the call";
    ASSERT_TRUE(fu::test::waitUntil([&events] { return events.size() == 4; }));
    letWindowEventsRun();
    EXPECT_EQ(events, (std::vector<std::string>{"first begins", "first ends", "second", "third"}));
}

// A detail window's edit transaction, held between window events for as long as the user
// edits, is no work a notice waits for: the window is idle.
TEST_F(LateNoticeOrder, ADetailWindowsEditTransactionHeldBetweenEventsDoesNotHoldNoticesBack) {
    const std::string path = dataPath("KD.MDB");
    fu::db::createDatabase(path);
    auto session = fu::db::Session::open(path);
    session->beginTrans();
    bool shown = false;
    showLateNotice([&shown] { shown = true; });
    EXPECT_TRUE(fu::test::waitUntil([&shown] { return shown; }));
    session->rollback();
}

}  // namespace
}  // namespace fu::forms::test
