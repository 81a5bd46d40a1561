// Named queues: names, waiting reads, closing, and who frees an element.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/dos/queues.h"
#include "platform/os2.h"

namespace {

const char* kName = "\\QUEUES\\TW_TEST.QUE";

// Writes an element the queue owns, holding v.
bool Put(const char* name, ULONG v, BYTE prio = 0) {
  auto q = tw::dos::FindQueue(name);
  if (!q) return false;
  auto* p = static_cast<ULONG*>(tw::dos::AllocQueueElement(sizeof(ULONG)));
  *p = v;
  return tw::dos::WriteQueue(q, REQUESTDATA{1, v}, sizeof(ULONG), p, prio, true);
}

// Reads one element without waiting; returns its value, or the error + 1000.
ULONG Take(HQUEUE hq, BOOL wait = DCWW_NOWAIT) {
  REQUESTDATA rq;
  ULONG cb = 0;
  PVOID pv = nullptr;
  BYTE prio;
  APIRET rc = DosReadQueue(hq, &rq, &cb, &pv, 0, wait, &prio, 0);
  if (rc != NO_ERROR) return 1000 + rc;
  ULONG v = *static_cast<ULONG*>(pv);
  EXPECT_EQ(cb, sizeof(ULONG));
  EXPECT_EQ(rq.ulData, v);
  EXPECT_EQ(DosFreeMem(pv), NO_ERROR);
  EXPECT_EQ(DosFreeMem(pv), ERROR_INVALID_ADDRESS);  // only once
  return v;
}

TEST(Queue, NamesAreUniqueWhileOpen) {
  HQUEUE hq = 0, hq2 = 0;
  ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, kName), NO_ERROR);
  EXPECT_EQ(DosCreateQueue(&hq2, QUE_FIFO, "\\queues\\tw_test.que"), ERROR_QUE_DUPLICATE);
  EXPECT_EQ(DosCreateQueue(&hq2, QUE_FIFO, "TW_TEST.QUE"), ERROR_QUE_INVALID_NAME);
  EXPECT_EQ(DosCreateQueue(&hq2, QUE_FIFO, "\\QUEUES\\"), ERROR_QUE_INVALID_NAME);
  EXPECT_EQ(DosCloseQueue(hq), NO_ERROR);
  EXPECT_EQ(DosCloseQueue(hq), ERROR_QUE_INVALID_HANDLE);
  EXPECT_EQ(Take(hq), 1000u + ERROR_QUE_INVALID_HANDLE);
  ASSERT_EQ(DosCreateQueue(&hq2, QUE_FIFO, kName), NO_ERROR);
  EXPECT_NE(hq2, hq);  // a closed handle is never handed out again
  EXPECT_EQ(DosCloseQueue(hq2), NO_ERROR);
}

TEST(Queue, OrderOfElements) {
  struct Case {
    ULONG order;
    ULONG want[3];
  } cases[] = {{QUE_FIFO, {1, 2, 3}}, {QUE_LIFO, {3, 2, 1}}, {QUE_PRIORITY, {2, 1, 3}}};
  for (const auto& c : cases) {
    HQUEUE hq;
    ASSERT_EQ(DosCreateQueue(&hq, c.order, kName), NO_ERROR);
    Put(kName, 1, 5);
    Put(kName, 2, 9);
    Put(kName, 3, 5);
    for (ULONG w : c.want) EXPECT_EQ(Take(hq), w) << "order " << c.order;
    EXPECT_EQ(Take(hq), 1000u + ERROR_QUE_EMPTY);
    DosCloseQueue(hq);
  }
}

TEST(Queue, WaitingReadReturnsWhenAnElementArrives) {
  HQUEUE hq;
  ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, kName), NO_ERROR);
  std::atomic<ULONG> got{0};
  std::thread reader([&] { got = Take(hq, DCWW_WAIT); });
  ASSERT_TRUE(Put(kName, 7));
  reader.join();
  EXPECT_EQ(got, 7u);
  DosCloseQueue(hq);
}

TEST(Queue, CloseEndsAWaitingRead) {
  HQUEUE hq;
  ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, kName), NO_ERROR);
  std::atomic<ULONG> got{0};
  std::thread reader([&] { got = Take(hq, DCWW_WAIT); });
  DosCloseQueue(hq);  // before or while the reader waits: either way it returns
  reader.join();
  EXPECT_EQ(got, 1000u + ERROR_QUE_INVALID_HANDLE);
}

TEST(Queue, WriterOfAClosedQueueNeverReachesItsSuccessor) {
  HQUEUE hq;
  ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, kName), NO_ERROR);
  auto old = tw::dos::FindQueue(kName);
  Put(kName, 1);  // unread: freed by the close (the leak check sees it otherwise)
  DosCloseQueue(hq);
  ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, kName), NO_ERROR);
  auto* p = tw::dos::AllocQueueElement(4);
  EXPECT_FALSE(tw::dos::WriteQueue(old, REQUESTDATA{1, 2}, 4, p, 0, true));
  EXPECT_EQ(Take(hq), 1000u + ERROR_QUE_EMPTY);
  DosCloseQueue(hq);
}

}  // namespace
