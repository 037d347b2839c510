// The channel reader's recording: the first block after a start is dropped, blocks go to the
// file whole and in ring order, the file is closed as soon as the recording stops, the size
// follows the file, and the shared-memory export reaches another process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "RWThread_DMD.h"
#include "ReaderRig.h"
#include "platform/pondlink/pondlink.h"

namespace {

class DmdReaderTest : public ::testing::Test {
  protected:
    // The channel of the reader under test.
    virtual int Channel() const { return 5; }
    void SetUp() override {
        Ch = Channel();
        rig.Board.RecDest = 0;
        reader = std::make_unique<TRWThread_DMD>(Ch, rig.Context());
        reader->Start();
        path = rig.Folder + "rec_CH6";
    }
    void TearDown() override {
        if (reader) {
            TReaderThread* all[] = {reader.get()};
            TReaderThread::TerminateAndWait(all, rig.Invoker);
        }
    }
    // A start as the recording controls make it.
    void StartFile() {
        reader->RecSize = 0;
        reader->RcSize = 0;
        reader->FileName = path;
        reader->KillFirstBlock = true;
        reader->Go = true;
    }
    // Produces block `seq` and waits until the reader has recorded `recorded` bytes in all.
    void ProduceAndWait(uint32_t seq, uint32_t recorded) {
        rig.Produce(Ch, seq);
        ASSERT_TRUE(rig.PumpUntil([&] { return reader->RecSize == recorded; })) << "block " << seq;
    }

    int Ch = 5;
    TReaderRig rig;
    std::unique_ptr<TRWThread_DMD> reader;
    std::string path;
};

TEST_F(DmdReaderTest, FirstBlockIsDroppedThenTheFileGrowsByWholeBlocksInRingOrder) {
    StartFile();
    const uint32_t B = rig.BlockBytes;
    // Blocks 0..6 use ring slots 0,1,2,3,0,1,2; block 0 is dropped.
    rig.Produce(Ch, 0);
    for (uint32_t seq = 1; seq < 7; ++seq) {
        ProduceAndWait(seq, seq * B);
        EXPECT_EQ(std::filesystem::file_size(path), seq * B); // RecSize follows the file
    }
    reader->Go = false;
    reader->StopRecord();
    EXPECT_EQ(ReadAll(path), rig.Expected(Ch, 1, 7));
}

TEST_F(DmdReaderTest, StopClosesTheFileAtOnceAndSwitchesTheOutputOff) {
    rig.Board.DMDChannel[Ch].Enable = 1;
    StartFile();
    rig.Produce(Ch, 0);
    ProduceAndWait(1, rig.BlockBytes);
    EXPECT_EQ(OpenCount(path), 1);
    reader->Go = false;
    reader->StopRecord();
    EXPECT_EQ(OpenCount(path), 0);
    EXPECT_EQ(rig.Board.DMDChannel[Ch].Enable, 0);
    // A block after the stop leaves the finished recording as it was.
    rig.Produce(Ch, 2);
    ASSERT_TRUE(rig.PumpUntil([&] { return reader->IRQCounter == 3; }));
    rig.Produce(Ch, 3);
    ASSERT_TRUE(rig.PumpUntil([&] { return reader->IRQCounter == 4; }));
    EXPECT_EQ(ReadAll(path), rig.Expected(Ch, 1, 2));
}

TEST_F(DmdReaderTest, RecordingStoppedWithoutStopRecordIsClosedWithoutWaitingForABlock) {
    // A search start clears Go and calls no StopRecord.
    StartFile();
    rig.Produce(Ch, 0);
    ProduceAndWait(1, rig.BlockBytes);
    reader->Go = false;
    EXPECT_TRUE(rig.PumpUntil([&] { return OpenCount(path) == 0; }));
    EXPECT_EQ(ReadAll(path), rig.Expected(Ch, 1, 2));
}

TEST_F(DmdReaderTest, StartingAgainRecreatesTheFileFromEmptyAfterADroppedBlock) {
    StartFile();
    rig.Produce(Ch, 0);
    ProduceAndWait(1, rig.BlockBytes);
    ProduceAndWait(2, 2 * rig.BlockBytes);
    reader->Go = false;
    reader->StopRecord();
    StartFile();
    rig.Produce(Ch, 3); // dropped again
    ProduceAndWait(4, rig.BlockBytes);
    EXPECT_EQ(ReadAll(path), rig.Expected(Ch, 4, 5));
}

TEST_F(DmdReaderTest, CounterResetOfADmaRestartStartsAgainAtSlotZero) {
    StartFile();
    rig.Produce(Ch, 0);
    ProduceAndWait(1, rig.BlockBytes);
    ProduceAndWait(2, 2 * rig.BlockBytes); // slot 2; the next would be slot 3
    // DMA stopped, block table rewritten, counters reset, DMA restarted: the driver begins
    // again at block 0 of the ring.
    reader->IRQCounter = 0;
    ProduceAndWait(0, 3 * rig.BlockBytes);
    ProduceAndWait(1, 4 * rig.BlockBytes);
    reader->Go = false;
    reader->StopRecord();
    auto expected = rig.Expected(Ch, 1, 3);
    const auto after = rig.Expected(Ch, 0, 2);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(ReadAll(path), expected);
}

struct FaultCase {
    const char* name;
    const char* path; // below the rig's folder unless absolute
    const char* said;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class DmdFileFaultTest : public DmdReaderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DmdFileFaultTest, IsReportedOnceAndTheReaderGoesOn) {
    const std::string bad = GetParam().path[0] == '/' ? GetParam().path : rig.Folder + GetParam().path;
    reader->FileName = bad;
    reader->KillFirstBlock = true;
    reader->Go = true;
    for (uint32_t seq = 0; seq < 4; ++seq) {
        rig.Produce(Ch, seq);
        ASSERT_TRUE(rig.PumpUntil([&] { return reader->IRQCounter == seq + 1; }));
    }
    reader->Go = false;
    reader->StopRecord();
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Sinks.Calls("RecordError").empty(); }));
    rig.Invoker.waitAndServe(std::chrono::milliseconds(50));
    const auto errors = rig.Sinks.Calls("RecordError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(GetParam().said), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find(bad), std::string::npos) << errors[0].text;
    // The next start into a good file records.
    StartFile();
    rig.Produce(Ch, 4);
    ProduceAndWait(5, rig.BlockBytes);
    EXPECT_EQ(ReadAll(path), rig.Expected(Ch, 5, 6));
}

INSTANTIATE_TEST_SUITE_P(Faults, DmdFileFaultTest,
                         ::testing::Values(FaultCase{"Uncreatable", "no-such-folder/rec_CH6", "создать"},
                                           FaultCase{"DiskFull", "/dev/full", "Ошибка записи"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shared memory ---------------------------------------------------------------------------

class DmdSharedMemoryTest : public DmdReaderTest {
  protected:
    // Shared memory is one per channel for the whole system: tests that run at the same time
    // (and the export library's own tests) must not share a channel.
    int Channel() const override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return name.rfind("Exported", 0) == 0 ? 12 : name.rfind("StopDrops", 0) == 0 ? 13 : 14;
    }
    void SetUp() override {
        // Segments of this process alone: other copies of these tests, other developers' runs
        // and a running program export under the default names (a helper program inherits it).
        // Set before any thread of the test starts.
        setenv("VIRELM_POND_PREFIX", ("/virelm_rwdmd_" + std::to_string(getpid()) + "_ch").c_str(), 1);
        DmdReaderTest::SetUp();
        rig.Board.RecDest = 1;
    }
    void TearDown() override {
        DmdReaderTest::TearDown();
        DisconnectSharedMem(0, Ch);
    }
    void StartMem(PondHandle handle) {
        reader->RecSize = 0;
        reader->RcSize = 0;
        reader->MemHandle = handle;
        reader->KillFirstBlock = true;
        reader->Go = true;
    }
};

// Path of a helper program built beside the test programs.
std::string HelperProgram(const std::string& name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

TEST_F(DmdSharedMemoryTest, ExportedBlocksAreReadByASecondProcess) {
    PondHandle handle = 0;
    ASSERT_EQ(Connect2SharedMem(0, Ch, rig.BlockBytes, &handle), POND_OK);
    StartMem(handle);
    const std::string dump = rig.Folder + "dump.bin";
    const std::string program = HelperProgram("pond_dump");
    const std::string channel = std::to_string(Ch);
    const pid_t child = fork(); // only exec below: the test process has other threads
    if (child == 0) {
        execl(program.c_str(), program.c_str(), channel.c_str(), "5", dump.c_str(), "10000",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    rig.Produce(Ch, 0); // dropped
    for (uint32_t seq = 1; seq <= 5; ++seq)
        ProduceAndWait(seq, seq * rig.BlockBytes);
    EXPECT_EQ(reader->RcSize, 5 * rig.BlockBytes);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(dump), rig.Expected(Ch, 1, 6));
}

TEST_F(DmdSharedMemoryTest, NothingIsCountedWithoutAConnectionOrWhenTheWriteFails) {
    // A failed connection leaves the handle 0; a refused write is not counted either.
    for (PondHandle handle : {PondHandle{0}, PondHandle{0x5a5a}}) {
        StartMem(handle);
        const uint32_t taken = reader->IRQCounter;
        for (uint32_t seq = taken; seq < taken + 3; ++seq)
            rig.Produce(Ch, seq);
        ASSERT_TRUE(rig.PumpUntil([&] { return reader->IRQCounter == taken + 3; }));
        rig.Invoker.waitAndServe(std::chrono::milliseconds(50));
        EXPECT_EQ(reader->RecSize, 0u) << handle;
        EXPECT_EQ(reader->RcSize, 0u) << handle;
    }
}

TEST_F(DmdSharedMemoryTest, StopDropsTheHandleBeforeTheChannelIsDisconnected) {
    PondHandle handle = 0;
    ASSERT_EQ(Connect2SharedMem(0, Ch, rig.BlockBytes, &handle), POND_OK);
    StartMem(handle);
    rig.Produce(Ch, 0);
    ProduceAndWait(1, rig.BlockBytes);
    reader->Go = false;
    reader->StopRecord();
    EXPECT_EQ(reader->MemHandle, PondHandle{0});
    ASSERT_EQ(DisconnectSharedMem(0, Ch), POND_OK);
    // Go set again without a new connection: nothing goes through the old handle.
    reader->Go = true;
    rig.Produce(Ch, 2);
    rig.Produce(Ch, 3);
    ASSERT_TRUE(rig.PumpUntil([&] { return reader->IRQCounter == 4; }));
    rig.Invoker.waitAndServe(std::chrono::milliseconds(50));
    EXPECT_EQ(reader->RcSize, rig.BlockBytes);
}

} // namespace
