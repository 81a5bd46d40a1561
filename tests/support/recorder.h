// Message-sequence tests: a recording window procedure logs what windows of
// the class "TWTestRecorder" receive; the log is compared with a table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/os2.h"

namespace twtest {

struct Rec {
  Rec(ULONG id_, ULONG msg_, uintptr_t mp1_, uintptr_t mp2_, bool sent_, std::string s1_ = {},
      std::string s2_ = {})
      : id(id_),
        msg(msg_),
        mp1(mp1_),
        mp2(mp2_),
        sent(sent_),
        s1(std::move(s1_)),
        s2(std::move(s2_)) {}
  ULONG id;  // window id of the receiver (tables name windows by id)
  ULONG msg;
  uintptr_t mp1;
  uintptr_t mp2;
  bool sent;  // sent (WinSendMsg) rather than posted
  // For messages registered with CaptureStrings: the texts mp1 and mp2 point
  // to ("" for a null pointer); the raw values are then not compared.
  std::string s1, s2;
};

class Recorder {
 public:
  // Registers the class (once per process; harmless to repeat).
  static void Register(HAB hab);
  static HWND Create(HWND parent, ULONG id, HWND owner = 0, ULONG style = WS_VISIBLE);
  static std::vector<Rec>& Log();
  static void Clear();
  // Only these messages are logged (empty: all but WM_CREATE/WM_DESTROY/WM_PAINT/WM_TIMER/WM_SIZE).
  static void Only(std::vector<ULONG> msgs);
  // mp1/mp2 of msg are taken as strings.
  static void CaptureStrings(ULONG msg);
  // The procedure's answer for msg (default 0).
  static void Reply(ULONG msg, std::function<MRESULT(HWND, MPARAM, MPARAM)> fn);
  static void Reset();  // clears log, filters, captures and replies
};

std::string Describe(const Rec& r);

// Compares the log with the expected table; on a mismatch the message names
// the case and lists everything received.
::testing::AssertionResult SameMessages(const std::string& what, const std::vector<Rec>& got,
                                        const std::vector<Rec>& want);

// Handles messages of the calling thread until none is waiting.
void Pump(HAB hab);
// Handles messages until pred() holds or timeoutMs passes; returns pred().
bool PumpUntil(HAB hab, const std::function<bool()>& pred, int timeoutMs = 5000);

// A fresh anchor block and message queue for a test on the calling thread.
class Pm {
 public:
  Pm();
  ~Pm();
  HAB hab;
  HMQ hmq;
};

}  // namespace twtest

#define EXPECT_MESSAGES(what, ...) \
  EXPECT_TRUE(::twtest::SameMessages(what, ::twtest::Recorder::Log(), __VA_ARGS__))
