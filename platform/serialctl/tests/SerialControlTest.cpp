/*
 * Checks the serial control against a pseudo-terminal mapped as a com<N> device, so the bytes sent
 * and the error numbers can be read without a real port. The port number and settings come first,
 * then opening, writing and closing; the far end is read last.
 */
#include <gtest/gtest.h>

#include "platform/serialctl/SerialControl.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TestEnvironment.h"

using namespace platform::serialctl;

namespace {

TEST(SerialControl, WritesBytesToTheMappedPort) {
  testsupport::TestEnvironment env;
  testsupport::PseudoTerminal pty;
  env.mapDevice("com12", pty.slavePath());
  SerialControl control;
  RunTimeError error;
  ASSERT_TRUE(control.setCommPort(12, error));
  ASSERT_TRUE(control.setSettings("9600,n,8,1", error));
  ASSERT_TRUE(control.setPortOpen(true, error)) << error.description;
  // The length of 13 is given because the text holds NULs: 2 command bytes, 3 NULs, 5 letters and
  // 3 line-end bytes. Without it the string would stop at the first NUL.
  const std::string bytes("\x1b\x40\0\0\0linea\n\r\n", 13);
  ASSERT_TRUE(control.output(bytes, error)) << error.description;
  ASSERT_TRUE(control.setPortOpen(false, error));
  EXPECT_EQ(pty.read(bytes.size()), bytes);  // no line-end translation on the way
}

TEST(SerialControl, RefusalsHaveTheControlsNumbers) {
  testsupport::TestEnvironment env;
  testsupport::PseudoTerminal pty;
  env.mapDevice("com1", pty.slavePath());
  SerialControl control;
  RunTimeError error;
  EXPECT_FALSE(control.setCommPort(0, error));
  EXPECT_EQ(error.number, 8002);
  for (const char* bad : {"9600,x,8,1", "9600,n,9,1", "rapido,n,8,1", "9600,n,8", ""}) {
    EXPECT_FALSE(control.setSettings(bad, error)) << bad;
    EXPECT_EQ(error.number, 380) << bad;
  }
  EXPECT_FALSE(control.output("x", error));
  EXPECT_EQ(error.number, 8018);
  // 3 is within range, so the number is accepted here; the absent mapping shows at opening.
  ASSERT_TRUE(control.setCommPort(3, error));
  EXPECT_FALSE(control.setPortOpen(true, error));  // no com3 in the map
  EXPECT_EQ(error.number, 8002);
  ASSERT_TRUE(control.setCommPort(1, error));
  ASSERT_TRUE(control.setPortOpen(true, error)) << error.description;
  EXPECT_FALSE(control.setCommPort(2, error));
  EXPECT_EQ(error.number, 8005);
  // Unlike the port number, the settings may change while the port is open.
  EXPECT_TRUE(control.setSettings("4800,n,8,1", error)) << error.description;
}

}  // namespace
