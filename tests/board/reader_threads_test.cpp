// Life of the seventeen readers: a reader whose stream event cannot be opened ends at once and
// stays usable, shutdown ends every reader while serving their calls into the main thread, a
// stop request wakes every waiting reader at once without taking a block, a terminated reader
// never reopens its file, and the block counter's ring order.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "LatestValueNotifier.h"
#include "RWThread_DMD.h"
#include "RWThread_IQ.h"
#include "ReaderRig.h"

namespace {

TEST(ReaderLifecycle, ReaderWhoseEventCannotBeOpenedEndsAtOnceAndStaysUsable) {
    TReaderRig rig;
    rig.Board.SlotNum = 99; // the driver has no events for this slot
    TRWThread_IQ iq(16, rig.Context());
    TRWThread_DMD dmd(4, rig.Context());
    EXPECT_TRUE(iq.IsTerminated);
    EXPECT_TRUE(dmd.IsTerminated);
    iq.Start();
    dmd.Start();
    ASSERT_TRUE(rig.PumpUntil([&] { return iq.Finished() && dmd.Finished(); }));
    // The main window still writes the fields and stops the recording.
    dmd.FileName = rig.Folder + "rec_CH5";
    dmd.KillFirstBlock = true;
    dmd.Go = true;
    iq.Go = true;
    rig.Board.DMDChannel[4].Enable = 1;
    dmd.Go = false;
    dmd.StopRecord();
    iq.StopRecord();
    EXPECT_EQ(rig.Board.DMDChannel[4].Enable, 0);
    TReaderThread* all[] = {&iq, &dmd};
    TReaderThread::TerminateAndWait(all, rig.Invoker);
    EXPECT_TRUE(iq.Finished());
    EXPECT_FALSE(std::filesystem::exists(rig.Folder + "rec_CH5"));
}

TEST(ReaderLifecycle, ShutdownEndsAllSeventeenWhileOneWaitsForTheMainThread) {
    TReaderRig rig(1024);
    std::vector<std::unique_ptr<TReaderThread>> readers;
    auto iq = std::make_unique<TRWThread_IQ>(16, rig.Context());
    TRWThread_IQ* iqReader = iq.get();
    readers.push_back(std::move(iq));
    for (uint8_t ch = 0; ch < 16; ++ch)
        readers.push_back(std::make_unique<TRWThread_DMD>(ch, rig.Context()));
    for (auto& r : readers)
        r->Start();
    // The IQ reader hands a block to the constellation and waits for the main thread.
    rig.Produce(16, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return iqReader->IRQCounter == 1; }));
    rig.Sinks.visible = dbVectDiag;
    rig.Produce(16, 1);
    while (rig.Invoker.pendingCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<TReaderThread*> all;
    for (auto& r : readers)
        all.push_back(r.get());
    TReaderThread::TerminateAndWait(all, rig.Invoker);
    for (auto* r : all) {
        EXPECT_TRUE(r->Finished());
        EXPECT_TRUE(r->IsTerminated);
    }
    EXPECT_EQ(rig.Sinks.Calls("VectDiag").size(), 1u);
}

TEST(ReaderLifecycle, StopRequestEndsAllSeventeenWaitingReadersLongBeforeTheirTimeOutAndTakesNoBlock) {
    TReaderRig rig(1024);
    TReaderContext context = rig.Context();
    context.WaitMs = 600000; // ten minutes: only a wake by the stop request ends the waits in time
    TRWThread_IQ iq(16, context);
    std::vector<std::unique_ptr<TRWThread_DMD>> dmd;
    for (uint8_t ch = 0; ch < 16; ++ch)
        dmd.push_back(std::make_unique<TRWThread_DMD>(ch, context));
    std::vector<TReaderThread*> all{&iq};
    for (auto& r : dmd)
        all.push_back(r.get());
    for (TReaderThread* r : all)
        r->Start();
    // Each reader takes blocks, so each is in its loop; channel 3 records, the constellation shows.
    const std::string path = rig.Folder + "rec_CH4";
    dmd[3]->FileName = path;
    dmd[3]->KillFirstBlock = true;
    dmd[3]->Go = true;
    rig.Sinks.visible = dbVectDiag;
    for (int stream = 0; stream < 17; ++stream)
        rig.Produce(stream, 0);
    rig.Produce(3, 1);
    ASSERT_TRUE(rig.PumpUntil([&] {
        for (auto& r : dmd)
            if (r->IRQCounter == 0u)
                return false;
        return iq.IRQCounter == 1u && dmd[3]->RecSize == 1024u;
    }));

    // Should a reader sleep through the stop, a block for every stream lets the test end.
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    std::thread rescue([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return ended; }))
            for (const auto& event : rig.Events)
                event->signal();
    });
    const auto requested = std::chrono::steady_clock::now();
    TReaderThread::TerminateAndWait(all, rig.Invoker);
    const auto took = std::chrono::steady_clock::now() - requested;
    {
        std::lock_guard lock(m);
        ended = true;
    }
    cv.notify_all();
    rescue.join();

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    RecordProperty("stop_ms", static_cast<int>(ms));
    EXPECT_LT(ms, 2000) << "the readers waited for their time-out";
    // The wake by the stop request is no block: no counter moved, nothing more was handed over
    // or recorded.
    EXPECT_EQ(iq.IRQCounter, 1u);
    for (uint8_t ch = 0; ch < 16; ++ch)
        EXPECT_EQ(dmd[ch]->IRQCounter, ch == 3 ? 2u : 1u) << int{ch};
    EXPECT_EQ(rig.Sinks.Calls("VectDiag").size(), 1u);
    EXPECT_EQ(ReadAll(path), rig.Expected(3, 1, 2));
    for (TReaderThread* r : all)
        EXPECT_TRUE(r->Finished() && r->IsTerminated);
}

TEST(ReaderLifecycle, TerminateClosesTheRecordingAndItIsNeverReopened) {
    TReaderRig rig(4096);
    TRWThread_DMD reader(2, rig.Context());
    reader.Start();
    const std::string path = rig.Folder + "rec_CH3";
    reader.FileName = path;
    reader.KillFirstBlock = true;
    reader.Go = true;
    rig.Produce(2, 0);
    rig.Produce(2, 1);
    ASSERT_TRUE(rig.PumpUntil([&] { return reader.RecSize == 4096u; }));
    reader.Terminate();
    EXPECT_EQ(OpenCount(path), 0);
    rig.Produce(2, 2);
    TReaderThread* all[] = {&reader};
    TReaderThread::TerminateAndWait(all, rig.Invoker);
    EXPECT_EQ(ReadAll(path), rig.Expected(2, 1, 2));
}

TEST(BlockCounter, ResetRequestTakesEffectAtTheNextBlockAndTheRingSurvivesTheWrap) {
    TBlockCounter counter;
    EXPECT_EQ(counter.Take(), 0u);
    EXPECT_EQ(counter.Take(), 1u);
    counter = 0; // request: the next block is number 0
    EXPECT_EQ(static_cast<uint32_t>(counter), 0u);
    EXPECT_EQ(counter.Take(), 0u);
    counter = 0xFFFFFFFEu;
    uint32_t slots[5];
    for (uint32_t& s : slots)
        s = counter.Take() % 4;
    const uint32_t expected[5] = {2, 3, 0, 1, 2};
    EXPECT_TRUE(std::equal(std::begin(slots), std::end(slots), std::begin(expected)));
}

TEST(RecordFile, WritesTheQueuedBlocksInOrderAndReportsTheSizeAfterEachWrite) {
    TReaderRig rig(64);
    const std::string path = rig.Folder + "f.pcm";
    std::vector<uint64_t> sizes;
    std::mutex m;
    TRecordFile file;
    file.Open(path, 1000, 8000, [&](uint64_t n) {
        std::lock_guard lock(m);
        sizes.push_back(n);
    });
    std::vector<uint8_t> all;
    for (uint32_t b = 0; b < 40; ++b) {
        const auto block = RigBlock(1, b, 1000 + b); // blocks of any size
        ASSERT_TRUE(file.Append(block.data(), block.size()));
        all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(file.Close(), TFileFault::None);
    EXPECT_EQ(ReadAll(path), all);
    ASSERT_EQ(sizes.size(), 40u);
    EXPECT_EQ(sizes.back(), all.size());
}

TEST(RecordFile, FaultsAreKeptUntilClose) {
    TReaderRig rig(64);
    const std::pair<std::string, TFileFault> cases[] = {{rig.Folder + "none/f.pcm", TFileFault::Create},
                                                        {"/dev/full", TFileFault::Write}};
    for (const auto& [path, fault] : cases) {
        TRecordFile file;
        file.Open(path, 4096, 1 << 20);
        const std::vector<uint8_t> block(4096, 7);
        bool refused = false;
        for (int i = 0; i < 100 && !refused; ++i)
            refused = !file.Append(block.data(), block.size());
        EXPECT_EQ(file.Close(), fault) << path;
        EXPECT_FALSE(file.FaultText(fault).find(path) == std::string::npos);
    }
}

TEST(LatestValueNotifier, PostNeverWaitsForASlowDeliveryAndTheLatestValueFollows) {
    std::promise<void> entered, release;
    auto releasedFuture = release.get_future().share();
    std::vector<uint64_t> delivered;
    std::mutex m;
    bool first = true;
    TLatestValueNotifier notifier([&](uint64_t v) {
        {
            std::lock_guard lock(m);
            delivered.push_back(v);
        }
        if (first) {
            first = false;
            entered.set_value();
            releasedFuture.wait(); // the main thread is busy
        }
    });
    notifier.Post(1);
    entered.get_future().wait();
    notifier.Post(2); // these return at once
    notifier.Post(3);
    release.set_value();
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard lock(m);
            if (delivered.size() == 2)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    notifier.Stop();
    EXPECT_EQ(delivered, (std::vector<uint64_t>{1, 3}));
}

} // namespace
