// Settings store: a save is one file write, an unchanged save writes nothing, and a file that
// cannot be written is reported once while shutdown goes on.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "StoreRig.h"

namespace {

// The operator's text for a settings file that cannot be written: Russian, the file once, then
// the system's reason.
std::string SaveFailure(const std::string& path, int error) {
    // The reason comes from std::strerror, so the expected text follows the platform's message for
    // that errno.
    return "Не удалось сохранить настройки в файл " + path + ": " + std::strerror(error);
}

// Counts the file-system events that change one file of a folder: creation, writes, and another
// file renamed onto it.
class FileWatch {
  public:
    // Watches the folder rather than the file, because a save may create the file or rename
    // another file onto it.
    FileWatch(const std::filesystem::path& folder, std::string name) : Name(std::move(name)) {
        // Non-blocking, so Changes stops once the queued events are read instead of waiting for
        // more.
        Fd = inotify_init1(IN_NONBLOCK);
        EXPECT_GE(Fd, 0);
        EXPECT_GE(inotify_add_watch(Fd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO),
                  0);
    }
    ~FileWatch() { close(Fd); }

    // Events for the file since the last call.
    int Changes() {
        int n = 0;
        // Room for 64 events with the longest names, aligned so the cast to inotify_event is
        // valid.
        alignas(inotify_event) char buf[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t len = read(Fd, buf, sizeof buf);
            if (len <= 0)
                break;
            for (char* p = buf; p < buf + len;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // Events with len 0 concern the folder itself and carry no name.
                if (e->len && Name == e->name)
                    ++n;
                // Each record is the fixed header followed by len bytes of padded name.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return n;
    }

  private:
    int Fd = -1;
    std::string Name;
};

TEST_F(StoreTest, SaveWritesTheFileOnceAndAnUnchangedSaveNotAtAll) {
    TStoreObjects o;
    TStoregeClass store(&o.Board, o.Binding(), ConfigPath());
    FileWatch watch(Dir, "Config.ini");

    ASSERT_TRUE(store.SaveConfig(ConfigPath()));
    // Writing Config.ini in place would add modify and close-write events, so a count of one
    // matches a single rename onto the name; the temporary file's events carry another name and
    // are not counted.
    EXPECT_EQ(watch.Changes(), 1) << "412 values, one atomic replacement of the file";

    ASSERT_TRUE(store.SaveConfig(ConfigPath()));
    // The file already holds what would be written, so no write happens.
    EXPECT_EQ(watch.Changes(), 0) << "nothing changed";

    o.Board.MCCarrFreq[15] = 71000;
    o.DEC.TPCH.TPCOptions.kZ = 3;
    ASSERT_TRUE(store.SaveConfig(ConfigPath()));
    EXPECT_EQ(watch.Changes(), 1);
    // The chain keys are already as the full save wrote them, so the decoder save writes nothing
    // either.
    ASSERT_TRUE(store.SaveDecoderConfig(ConfigPath()));
    EXPECT_EQ(watch.Changes(), 0);
    EXPECT_EQ(Messages.count(), 0u);
}

TEST_F(StoreTest, UnwritableFileAtExitIsReportedOnceAndShutdownGoesOn) {
    const std::string path = (Dir / "no-such-folder" / "Config.ini").string();
    TStoreObjects o;
    auto store = std::make_unique<TStoregeClass>(&o.Board, o.Binding(), path);
    EXPECT_EQ(o.Board.CentralFreq, 1000000.0) << "a missing file reads as defaults, silently";
    EXPECT_EQ(Messages.count(), 0u);

    // Destroying the store saves to its path; the failure yields one error message and no
    // exception.
    EXPECT_NO_THROW(store.reset());
    const auto shown = Messages.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(shown[0].text, SaveFailure(path, ENOENT));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(StoreTest, ReadOnlyConfigIniAtExitIsReportedOnceAndKeptAsItWas) {
    const std::string original = "[Demodulator]\r\nMCModKind0=3\r\n";
    WriteText(ConfigPath(), original);
    // Mode 0444 makes the save at exit fail with EACCES.
    ASSERT_EQ(chmod(ConfigPath().c_str(), 0444), 0);
    TStoreObjects o;
    auto store = std::make_unique<TStoregeClass>(&o.Board, o.Binding(), ConfigPath());
    EXPECT_EQ(o.Board.MCModKind[0], 3);
    o.Board.MCModKind[0] = 1;

    EXPECT_NO_THROW(store.reset());
    ASSERT_EQ(Messages.count(), 1u);
    EXPECT_EQ(Messages.texts()[0], SaveFailure(ConfigPath(), EACCES));
    EXPECT_EQ(ReadText(ConfigPath()), original);
}

// A Config.ini longer than any settings file (1 MiB) is not one: the start takes the defaults and
// the exit reports the file instead of replacing it.
TEST_F(StoreTest, AnOverlongConfigIniIsNeitherReadNorReplaced) {
    std::string original = "[Demodulator]\r\nMCModKind0=3\r\n";
    // The file comes to (1 << 20) + 11 bytes: the header, one ";", 2^20 minus the header plus 8
    // filler bytes, and CRLF. That is just over 1 MiB, so even MCModKind0=3 is ignored.
    original += ";" + std::string((1 << 20) - original.size() + 8, '#') + "\r\n";
    WriteText(ConfigPath(), original);
    TStoreObjects o;
    auto store = std::make_unique<TStoregeClass>(&o.Board, o.Binding(), ConfigPath());
    EXPECT_EQ(o.Board.MCModKind[0], 0);
    EXPECT_EQ(o.Board.CentralFreq, 1000000.0);
    EXPECT_EQ(Messages.count(), 0u);

    EXPECT_NO_THROW(store.reset());
    ASSERT_EQ(Messages.count(), 1u);
    EXPECT_EQ(Messages.texts()[0], SaveFailure(ConfigPath(), EFBIG));
    EXPECT_EQ(ReadText(ConfigPath()), original);
}

TEST_F(StoreTest, UnwritableUserFileIsReportedOnceAndTheStoreStaysUsable) {
    TStoreObjects o;
    TStoregeClass store(&o.Board, o.Binding(), ConfigPath());
    const std::string bad = (Dir / "no-such-folder" / "user.cfg").string();
    // Both failing saves return false, and each adds its own message.
    EXPECT_FALSE(store.SaveConfig(bad));
    EXPECT_FALSE(store.SaveDecoderConfig(bad));
    ASSERT_EQ(Messages.count(), 2u);
    for (const std::string& text : Messages.texts())
        EXPECT_EQ(text, SaveFailure(bad, ENOENT));

    // A later save to a writable path succeeds and adds no message.
    EXPECT_TRUE(store.SaveConfig(ConfigPath()));
    EXPECT_EQ(Messages.count(), 2u);
}

TEST_F(StoreTest, KeysOfAnUnboundObjectAreNeitherReadNorWritten) {
    WriteText(ConfigPath(),
              "[Demodulator]\r\nMCModKind0=3\r\n[Decoder]\r\nRSInvertor=1\r\nDEC.DECKind=5\r\n");
    TStoreObjects o;
    o.DEC.DECKind = 7;
    TStoreBinding b = o.Binding();
    // With RSInvertor and DEC unbound, the constructor reads MCModKind0 but leaves RSInvertor and
    // DECKind as they were.
    b.RSInvertor = nullptr;
    b.DEC = nullptr;
    EXPECT_FALSE(b.Complete());
    {
        TStoregeClass store(&o.Board, b, ConfigPath());
        EXPECT_EQ(o.Board.MCModKind[0], 3);
        EXPECT_EQ(o.RSInvertor, 0);
        EXPECT_EQ(o.DEC.DECKind, 7);
    }
    // On save, the unbound keys' lines keep their file values and keys of DEC such as
    // DEC.TPCH.Kind are not added, while bound keys such as RSDiff are written.
    const std::string text = ReadText(ConfigPath());
    EXPECT_NE(text.find("\r\nRSInvertor=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nDEC.DECKind=5\r\n"), std::string::npos);
    EXPECT_EQ(text.find("DEC.TPCH.Kind"), std::string::npos);
    EXPECT_NE(text.find("\r\nRSDiff=0\r\n"), std::string::npos);
    EXPECT_EQ(Messages.count(), 0u);
}

} // namespace
