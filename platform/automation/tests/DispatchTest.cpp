/*
 * Drives the sample till through its late-bound object and compares the outcome with the till
 * itself, which the fixture also holds. Calls go by name or DISPID with Variant arguments, which
 * are converted to the declared types before the member runs and written back once it succeeds.
 * Events travel the other way, from the till through the object to its sinks. The last two tests
 * take a connection point and a binding's virtual table indexes on their own, without the
 * late-bound object.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Literal.h"
#include "platform/automation/tests/sample/SampleTillClass.h"

namespace pa = platform::automation;
using automation_sample::SampleTill;
using pa::Variant;

namespace {

class DispatchTest : public ::testing::Test {
 protected:
  // Shared with `object`, so a test can set or read the state behind the late-bound calls
  // directly. It must be declared before `object`, whose initializer uses it.
  std::shared_ptr<SampleTill> till = std::make_shared<SampleTill>();
  std::shared_ptr<pa::Dispatch> object = automation_sample::makeSampleTillObject(till);
  Variant result;
  pa::ErrorInfo error;

  bool call(std::string_view name, std::vector<Variant>& args) { return object->call(name, args, result, error); }
};

TEST_F(DispatchTest, MembersAreReachedByNameInAnyCaseAndByDispid) {
  std::vector<Variant> args{int32_t(5), Variant()};
  ASSERT_TRUE(call("aDD", args)) << error.description;
  EXPECT_EQ(result, Variant(true));

  const auto id = object->typeInfo().idOfName("add");
  ASSERT_TRUE(id);
  // The binding declares Add with methodId(5) and Total with propertyId(1); these literals pin the
  // DISPIDs that result.
  EXPECT_EQ(*id, 0x60030005);
  args = {int32_t(2), Variant()};
  ASSERT_TRUE(object->invoke(*id, pa::InvokeKind::Method, args, result, error));
  EXPECT_EQ(till->Total(), 7);

  EXPECT_EQ(object->typeInfo().idOfName("TOTAL"), 0x68030001);
  ASSERT_TRUE(object->get("total", result, error));
  EXPECT_EQ(result, Variant(int32_t(7)));
  // The text is converted to the property's Long before the setter runs.
  ASSERT_TRUE(object->put("Total", "40", error)) << error.description;
  EXPECT_EQ(till->Total(), 40);
  // The get and put of a property share their DISPID; a get is no put.
  std::vector<Variant> value{int32_t(1)};
  EXPECT_FALSE(object->invoke(0x68030001, pa::InvokeKind::Method, value, result, error));
  EXPECT_EQ(error.number, pa::errors::kMemberNotFound);
  // ErrorCode is bound with a get alone, so a put finds no member.
  EXPECT_FALSE(object->put("ErrorCode", int32_t(1), error));
  EXPECT_EQ(error.number, pa::errors::kMemberNotFound);
}

TEST_F(DispatchTest, InOutArgumentsAreWrittenOnlyOnSuccess) {
  // NewTotal is passed by reference, so the text "17" must convert to a Long on the way in,
  // although Add overwrites it with the total, 3.
  std::vector<Variant> args{int32_t(3), "17"};
  ASSERT_TRUE(call("Add", args));
  EXPECT_EQ(args[1], Variant(int32_t(3))) << "written back as its declared type";

  args = {int32_t(-1), int32_t(99)};
  ASSERT_TRUE(call("Add", args)) << "a refusal is a result, not an error";
  EXPECT_EQ(result, Variant(false));
  EXPECT_EQ(args[1], Variant(int32_t(99)));
  EXPECT_EQ(args[0], Variant(int32_t(-1))) << "in parameters are never written";

  // Greeting is bound as an output, so an Empty argument will do and comes back as a String.
  args = {"Ana", Variant()};
  ASSERT_TRUE(call("Greet", args));
  EXPECT_EQ(args[1], Variant("Hola Ana"));
}

TEST_F(DispatchTest, OptionalParametersTakeTheirDefaults) {
  std::vector<Variant> args{int32_t(4), Variant()};
  ASSERT_TRUE(call("Add", args));
  EXPECT_EQ(till->Total(), 4) << "Times = 1";
  // Times is 3 here: the total of 4 from the first call grows by 4 * 3 to 16.
  args = {int32_t(4), Variant(), uint8_t(3)};
  ASSERT_TRUE(call("Add", args));
  EXPECT_EQ(till->Total(), 16);

  args = {"Ana", Variant()};
  ASSERT_TRUE(call("Greet", args));
  EXPECT_EQ(args[1], Variant("Hola Ana"));
  args = {"Ana", Variant(), true};
  ASSERT_TRUE(call("Greet", args));
  EXPECT_EQ(args[1], Variant("HOLA Ana"));
}

TEST_F(DispatchTest, BadCallsAreAutomationErrorsAndCallNothing) {
  struct Case {
    const char* member;
    std::vector<Variant> args;
    int32_t error;
  } cases[] = {
      {"Nope", {}, pa::errors::kMemberNotFound},
      {"Add", {int32_t(1)}, pa::errors::kArgumentNotOptional},
      {"Add", {int32_t(1), Variant(), uint8_t(1), int32_t(0)}, pa::errors::kWrongArgumentCount},
      {"Add", {"five", Variant()}, pa::errors::kTypeMismatch},
      {"Add", {int32_t(1), Variant(), int32_t(256)}, pa::errors::kOverflow},
      {"Add", {true, Variant(), true}, pa::errors::kOverflow},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.member + std::to_string(c.args.size()));
    EXPECT_FALSE(call(c.member, c.args));
    EXPECT_EQ(error.number, c.error);
    EXPECT_EQ(error.description, pa::errors::describe(c.error));
  }
  // Still 0, though several cases carry a valid Value of 1: a bad argument stops the call before
  // Add can change the total.
  EXPECT_EQ(till->Total(), 0);

  // Here the arguments convert and Ring itself throws std::invalid_argument; the call turns that
  // into an automation error with the exception's text at the end.
  std::vector<Variant> ring{int32_t(-1), int32_t(0)};
  EXPECT_FALSE(call("Ring", ring));
  EXPECT_EQ(error.number, pa::errors::kAutomationError);
  EXPECT_EQ(error.description, "Error de automatización: a negative count");
}

TEST_F(DispatchTest, AResultThatDoesNotFitRaisesOverflow) {
  till->SetError(255, "top");
  ASSERT_TRUE(object->get("ErrorCode", result, error));
  EXPECT_EQ(result, Variant(uint8_t(255)));
  // Set on the till directly, because the code is stored as a Long and the range is checked only
  // when ErrorCode is read as a Byte.
  till->SetError(256, "beyond a Byte");
  EXPECT_FALSE(object->get("ErrorCode", result, error));
  EXPECT_EQ(error.number, 6);
  EXPECT_EQ(error.description, "Desbordamiento");
}

TEST_F(DispatchTest, EnumerationsTravelAsLong) {
  ASSERT_TRUE(object->put("Mode", int32_t(5), error));
  EXPECT_EQ(till->Mode(), automation_sample::TM_All);
  ASSERT_TRUE(object->get("Mode", result, error));
  EXPECT_EQ(result, Variant(int32_t(5)));
  EXPECT_EQ(object->typeInfo().enumValue("tm_all"), 5);
}

TEST_F(DispatchTest, EventsReachEverySinkWithTypedArguments) {
  pa::EventRecorder first, second;
  ASSERT_TRUE(object->events().advise(&first));
  ASSERT_TRUE(object->events().advise(&second));
  EXPECT_FALSE(object->events().advise(&first)) << "one connection per sink";

  std::vector<Variant> args{int32_t(2), Variant()};
  ASSERT_TRUE(call("Add", args));
  EXPECT_EQ(first.events, std::vector<std::string>{"Totalled(2)"});
  EXPECT_EQ(second.events, first.events);

  ASSERT_TRUE(object->events().unadvise(&first));
  // A count of 1 raises Rang inside the call and starts no timer, so the sinks can be compared at
  // once.
  till->Ring(1, 0);
  EXPECT_EQ(first.events.size(), 1u);
  EXPECT_EQ(second.events.back(), "Rang(1, \"ring 1\")");
}

TEST_F(DispatchTest, EventsFromTheEventLoopArriveWhileItRuns) {
  pa::EventRecorder sink;
  object->events().advise(&sink);
  std::vector<Variant> args{int32_t(3), int32_t(5)};
  // Only the first Rang is raised inside the call; the other two need the event loop below to
  // deliver timer ticks. The 5000 ms limit makes a lost event fail the comparison instead of
  // hanging the test.
  ASSERT_TRUE(call("Ring", args));
  QElapsedTimer clock;
  clock.start();
  while (sink.events.size() < 3 && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(sink.events,
            (std::vector<std::string>{"Rang(1, \"ring 1\")", "Rang(2, \"ring 2\")", "Rang(3, \"ring 3\")"}));
}

// Sinks that leave inside an event: a window unloading in its handler.
struct LeavingSink : automation_sample::SampleTillEvents {
  pa::ConnectionPoint<automation_sample::SampleTillEvents>* point = nullptr;
  LeavingSink* other = nullptr;
  int calls = 0;
  // Changes the list of sinks while raise is still going through it, which the connection point
  // has to withstand.
  void Totalled(int32_t) override {
    ++calls;
    point->unadvise(this);
    if (other) point->unadvise(other);
  }
};

TEST(ConnectionPointTest, ASinkThatLeavesDuringAnEventIsNotCalledAgain) {
  pa::ConnectionPoint<automation_sample::SampleTillEvents> point;
  LeavingSink a, b, c;
  a.point = b.point = c.point = &point;
  a.other = &b;  // a drops b before b's turn
  point.advise(&a);
  point.advise(&b);
  point.advise(&c);
  // a runs first and removes itself and b, so b is skipped although it was connected when the
  // event began. c is still reached and then removes itself, which leaves the count at 0.
  point.raise(&automation_sample::SampleTillEvents::Totalled, int32_t(1));
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 0);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(point.count(), 0u);
}

}  // namespace

namespace {

// An early-bound interface: its virtual members sit in declaration order.
class Shape {
 public:
  // The virtual destructor also takes room in the virtual table, so the test compares indexes with
  // each other instead of expecting fixed ones.
  virtual ~Shape() = default;
  virtual int32_t Sides() const = 0;
  virtual void Sides(const int32_t& value) = 0;
  virtual bool Grow(int32_t& size) = 0;
  std::string Name() const { return "shape"; }
};

TEST(ClassBindingTest, VirtualMembersKnowTheirPlaceInTheVirtualTable) {
  pa::ClassBinding<Shape> binding("_Shape");
  // The name Sides covers two overloads; get and put each select the one whose signature fits.
  binding.get("Sides", pa::propertyId(1), &Shape::Sides)
      .put("Sides", pa::propertyId(1), &Shape::Sides)
      .method("Grow", pa::methodId(2), &Shape::Grow, {"Size"})
      .get("Name", pa::propertyId(3), &Shape::Name);
  const auto& m = binding.typeInfo().members;
  ASSERT_TRUE(m[0].vtableIndex && m[1].vtableIndex && m[2].vtableIndex);
  EXPECT_EQ(*m[1].vtableIndex, *m[0].vtableIndex + 1);
  EXPECT_EQ(*m[2].vtableIndex, *m[1].vtableIndex + 1);
  EXPECT_FALSE(m[3].vtableIndex) << "not virtual";
  EXPECT_TRUE(m[2].params[0].byRef);
  EXPECT_FALSE(m[1].params[0].byRef) << "a const reference is an in parameter";
}

}  // namespace
