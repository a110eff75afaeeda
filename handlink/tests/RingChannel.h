#pragma once
// The library's channel without a port: the test plays the access point by
// filling the receive ring and taking what the library wrote from the
// transmit ring. Idle polls are counted instead of slept.
#include <gtest/gtest.h>

#include <vector>

#include "handlink/core/Com.h"
#include "handlink/core/Frame.h"
#include "handlink/core/StdSerial.h"

namespace handlink::testing {

class RingChannel {
 public:
  RingChannel() {
    channel_.SetRingOnly(true);
    channel_.OpenPort(1);
    ApSetChannel(&channel_);
    polls = 0;
    ApSetIdlePoll([] { ++polls; });
  }
  ~RingChannel() {
    ApSetChannel(nullptr);
    ApSetIdlePoll(nullptr);
  }

  void feed(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(channel_.PutRx(bytes.data(), bytes.size())); }
  std::vector<uint8_t> sent() {
    std::vector<uint8_t> bytes(channel_.TxCount());
    channel_.TakeTx(bytes.data(), bytes.size());
    return bytes;
  }
  uint32_t waiting() { return channel_.RxCount(); }

  static inline uint32_t polls = 0;

 private:
  _CStdSerial channel_;
};

}  // namespace handlink::testing
