// The program as a screen reader meets it: the built program on the simulated board, shown on a
// private X server (Qt's xcb platform, which carries Qt's AT-SPI bridge) and read through the
// accessibility bus with libatspi from this test, as Orca would: the drop-down lists of the
// demodulator page with their labels, current items and item lists, the event when an item is
// changed from the keyboard, and read-outs that stay quiet while their values stay.
#include "DesktopSession.h"
#include "ProgramFolder.h"

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>

namespace {

using namespace std::chrono_literals;

// A reference to a libatspi object, released at the end of its scope.
struct TUnref {
    void operator()(gpointer object) const {
        if (object != nullptr)
            g_object_unref(object);
    }
};
using TAccessible = std::unique_ptr<AtspiAccessible, TUnref>;

std::string Take(gchar* text) {
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

std::string Name(AtspiAccessible* a) {
    return Take(atspi_accessible_get_name(a, nullptr));
}

AtspiRole Role(AtspiAccessible* a) {
    return atspi_accessible_get_role(a, nullptr);
}

std::vector<TAccessible> Children(AtspiAccessible* a) {
    std::vector<TAccessible> children;
    const gint count = atspi_accessible_get_child_count(a, nullptr);
    for (gint i = 0; i < count; ++i)
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, nullptr))
            children.emplace_back(child);
    return children;
}

// Every descendant of `a` with `role`, depth first.
void Collect(AtspiAccessible* a, AtspiRole role, std::vector<TAccessible>& found, int depth = 0) {
    if (depth > 40)
        return;
    for (TAccessible& child : Children(a)) {
        if (Role(child.get()) == role)
            found.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(child.get())));
        Collect(child.get(), role, found, depth + 1);
    }
}

// The names of the objects that `a` is labelled by.
std::vector<std::string> LabelledBy(AtspiAccessible* a) {
    std::vector<std::string> labels;
    GArray* relations = atspi_accessible_get_relation_set(a, nullptr);
    if (relations == nullptr)
        return labels;
    for (guint i = 0; i < relations->len; ++i) {
        AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
        if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY)
            for (gint t = 0; t < atspi_relation_get_n_targets(relation); ++t) {
                TAccessible target(atspi_relation_get_target(relation, t));
                labels.push_back(Name(target.get()));
            }
        g_object_unref(relation);
    }
    g_array_free(relations, TRUE);
    return labels;
}

// Runs the GLib main loop, which delivers the AT-SPI events, until `done` holds or `timeout`
// has passed; true when `done` held.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        GSource* wake = g_timeout_source_new(static_cast<guint>(std::min<long long>(left.count(), 50)));
        g_source_set_callback(
            wake, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(wake, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        g_source_destroy(wake);
        g_source_unref(wake);
    }
    return true;
}

struct TEvent {
    std::string type;
    TAccessible source;
    std::string text; // the new name, or the text inserted or removed
};

// The AT-SPI events of the given kinds, as they arrive while the main loop runs.
class TEventLog {
  public:
    explicit TEventLog(std::vector<std::string> types) : types_(std::move(types)) {
        listener_ = atspi_event_listener_new(&TEventLog::Arrived, this, nullptr);
        for (const std::string& type : types_)
            atspi_event_listener_register(listener_, type.c_str(), nullptr);
    }
    ~TEventLog() {
        for (const std::string& type : types_)
            atspi_event_listener_deregister(listener_, type.c_str(), nullptr);
        g_object_unref(listener_);
    }
    TEventLog(const TEventLog&) = delete;
    TEventLog& operator=(const TEventLog&) = delete;

    std::vector<TEvent> Events;

    // The events about one of `sources`.
    std::vector<const TEvent*> About(const std::vector<AtspiAccessible*>& sources) const {
        std::vector<const TEvent*> found;
        for (const TEvent& e : Events)
            if (std::find(sources.begin(), sources.end(), e.source.get()) != sources.end())
                found.push_back(&e);
        return found;
    }

  private:
    static void Arrived(AtspiEvent* event, void* self) {
        TEvent e;
        e.type = event->type != nullptr ? event->type : "";
        if (event->source != nullptr)
            e.source.reset(static_cast<AtspiAccessible*>(g_object_ref(event->source)));
        if (G_VALUE_HOLDS_STRING(&event->any_data) && g_value_get_string(&event->any_data) != nullptr)
            e.text = g_value_get_string(&event->any_data);
        static_cast<TEventLog*>(self)->Events.push_back(std::move(e));
        g_boxed_free(ATSPI_TYPE_EVENT, event); // handed over to the listener
    }

    std::vector<std::string> types_;
    AtspiEventListener* listener_ = nullptr;
};

// The lines a running program adds to its driver call log, read as they come.
class TLogTail {
  public:
    explicit TLogTail(std::filesystem::path file) : file_(std::move(file)) {}
    // How many new whole lines match `pattern` since the last call.
    int Count(const std::regex& pattern) {
        std::ifstream in(file_);
        in.seekg(offset_);
        int n = 0;
        for (std::string line; std::getline(in, line) && !in.eof();) {
            offset_ += static_cast<std::streamoff>(line.size() + 1);
            n += std::regex_search(line, pattern) ? 1 : 0;
        }
        return n;
    }

  private:
    std::filesystem::path file_;
    std::streamoff offset_ = 0;
};

// The drop-down lists of the demodulator page, by label, with their items in order.
struct TListCase {
    std::string label;
    std::vector<std::string> items;
};
const TListCase DemodulatorLists[] = {
    {"Вид модуляции", {"ФМ2", "ФМ4", "ФМ4С", "ФМ8", "КАМ16", "КАМ8"}},
    {"Фильтр",
     {"IBS", "Nyq - 0.2", "Nyq - 0.25", "Nyq - 0.3", "Nyq - 0.4", "Nyq - 0.5", "Nyq - 0.6", "Nyq - 0.4 н.ф.",
      "Nyq - 0.6 н.ф.", "Широкий"}},
    {"Полоса ФАПЧ", {"1/50", "1/100", "1/200", "1/400"}},
    {"Слежение за тактовой", {"Вкл.", "Выкл."}},
    {"Слежение за несущей", {"Вкл.", "Выкл."}},
    {"АПЧ", {"Выкл.", "Вкл."}},
    {"Режим АРУ 2", {"Медленный", "Нормальный", "Быстрый", "Импульсный", "Пользовательский"}},
};

class ScreenReader : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Session = new TDesktopSession;
        Skip = Session->Start();
        if (!Skip.empty())
            return;
        for (const auto& [key, value] : Session->Env()) {
            const char* old = std::getenv(key.c_str());
            SavedEnv.emplace_back(key, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            setenv(key.c_str(), value.c_str(), 1);
        }
        if (atspi_init() > 1) {
            Failure = "libatspi did not start";
            return;
        }
        atspi_set_timeout(10000, 30000);
        // Listening as a screen reader does before the program starts: Qt's bridge sends only
        // the kinds of events that someone listens to.
        Log = new TEventLog({"object:property-change", "object:text-changed", "object:value-changed",
                             "object:selection-changed"});
        Folder = new TProgramFolder;
        Program = Folder->Start({},
                                {{"QT_QPA_PLATFORM", "xcb"},
                                 {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                                 {"QT_ACCESSIBILITY", "1"}},
                                -1, "xcb");
        // The main window on the bus, with its demodulator page built.
        const bool shown = PumpUntil([] { return FindMainWindow(); }, 60s);
        if (!shown)
            Failure = "the main window did not appear on the accessibility bus; there are:\n" + Desktop() +
                      "--- the program's standard error\n" + ReadText(Folder->File("stderr.txt")) +
                      Session->Logs();
    }

    static void TearDownTestSuite() {
        Frame.reset();
        if (Program > 0) {
            kill(Program, SIGTERM);
            Folder->Wait(Program, 30);
            Program = -1;
        }
        delete Log;
        Log = nullptr;
        if (Skip.empty())
            atspi_exit();
        delete Session; // ends and reaps the servers, the buses and whatever they started
        Session = nullptr;
        delete Folder;
        Folder = nullptr;
        for (const auto& [key, value] : SavedEnv) {
            if (value)
                setenv(key.c_str(), value->c_str(), 1);
            else
                unsetenv(key.c_str());
        }
        SavedEnv.clear();
    }

    void SetUp() override {
        if (!Skip.empty())
            GTEST_SKIP() << "no accessibility bus: " << Skip;
        ASSERT_TRUE(Frame) << Failure;
    }

    // The applications on the bus and their windows, for failure messages.
    static std::string Desktop() {
        std::string text;
        TAccessible desktop(atspi_get_desktop(0));
        for (TAccessible& app : Children(desktop.get())) {
            text += "application \"" + Name(app.get()) + "\"\n";
            for (TAccessible& window : Children(app.get()))
                text += "  " + Take(atspi_accessible_get_role_name(window.get(), nullptr)) + " \"" +
                        Name(window.get()) + "\"\n";
        }
        return text;
    }

    static std::string ReadText(const std::filesystem::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Looks for the program's main window (the window captioned "ВИРЕЛ-М...") once it shows the
    // drop-down list "Вид модуляции".
    static bool FindMainWindow() {
        TAccessible desktop(atspi_get_desktop(0));
        for (TAccessible& app : Children(desktop.get())) {
            if (Name(app.get()) != "VIRELMM")
                continue;
            for (TAccessible& window : Children(app.get())) {
                if (Name(window.get()).rfind("ВИРЕЛ-М", 0) != 0)
                    continue;
                std::vector<TAccessible> lists;
                Collect(window.get(), ATSPI_ROLE_COMBO_BOX, lists);
                for (TAccessible& list : lists) {
                    const std::vector<std::string> labels = LabelledBy(list.get());
                    if (std::find(labels.begin(), labels.end(), "Вид модуляции") != labels.end()) {
                        Frame = std::move(window);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // The drop-down lists of the main window labelled `label`.
    static std::vector<TAccessible> ListsLabelled(const std::string& label) {
        std::vector<TAccessible> lists, found;
        Collect(Frame.get(), ATSPI_ROLE_COMBO_BOX, lists);
        for (TAccessible& list : lists) {
            const std::vector<std::string> labels = LabelledBy(list.get());
            if (std::find(labels.begin(), labels.end(), label) != labels.end())
                found.push_back(std::move(list));
        }
        return found;
    }

    // The items of a drop-down list, as its list child tells them.
    static std::vector<std::string> Items(AtspiAccessible* list) {
        std::vector<std::string> items;
        for (TAccessible& child : Children(list))
            if (Role(child.get()) == ATSPI_ROLE_LIST)
                for (TAccessible& item : Children(child.get()))
                    items.push_back(Name(item.get()));
        return items;
    }

    // The text objects (the read-outs' line edits) of the main window named `name`.
    static TAccessible TextNamed(const std::string& name) {
        std::vector<TAccessible> texts;
        Collect(Frame.get(), ATSPI_ROLE_TEXT, texts);
        for (TAccessible& text : texts)
            if (Name(text.get()) == name)
                return std::move(text);
        return nullptr;
    }

    static inline TDesktopSession* Session = nullptr;
    static inline TProgramFolder* Folder = nullptr;
    static inline pid_t Program = -1;
    static inline TAccessible Frame;
    static inline TEventLog* Log = nullptr;
    static inline std::string Skip, Failure;
    static inline std::vector<std::pair<std::string, std::optional<std::string>>> SavedEnv;
};

// Each list is named by its current item, labelled by its caption through the labelled-by
// relation, and holds its items in order as the children of its list.
TEST_F(ScreenReader, DemodulatorListsTellLabelCurrentItemAndItems) {
    for (const TListCase& c : DemodulatorLists) {
        SCOPED_TRACE(c.label);
        std::vector<TAccessible> lists = ListsLabelled(c.label);
        ASSERT_EQ(lists.size(), 1u);
        AtspiAccessible* list = lists.front().get();
        const std::vector<std::string> labels = LabelledBy(list);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front(), c.label); // the caption beside it first, a group's title may follow
        const std::string current = Name(list);
        EXPECT_NE(std::find(c.items.begin(), c.items.end(), current), c.items.end())
            << "named \"" << current << "\"";
        EXPECT_EQ(Items(list), c.items);
    }
}

// Runs the action `name` of `a`; false when it has none of that name.
bool DoAction(AtspiAccessible* a, const std::string& name) {
    AtspiAction* action = atspi_accessible_get_action_iface(a);
    if (action == nullptr)
        return false;
    bool done = false;
    for (gint i = 0; i < atspi_action_get_n_actions(action, nullptr) && !done; ++i)
        if (Take(atspi_action_get_action_name(action, i, nullptr)) == name)
            done = atspi_action_do_action(action, i, nullptr);
    g_object_unref(action);
    return done;
}

// A key pressed and released as the keyboard would (the registry daemon's synthesised events).
bool PressKey(guint keysym) {
    return atspi_generate_keyboard_event(keysym, nullptr, ATSPI_KEY_SYM, nullptr);
}

constexpr guint KeyUp = 0xff52, KeyDown = 0xff54, KeyReturn = 0xff0d;

// The list "Вид модуляции" opened through its action ("ShowMenu", as a screen reader offers
// it), then Down (Up on the last item) and Enter choose the next item: the list tells a change
// of its name, which is then the new item; the same with the other arrow brings the first item
// back, told the same way.
TEST_F(ScreenReader, AnItemChosenFromTheKeyboardIsTold) {
    std::vector<TAccessible> lists = ListsLabelled("Вид модуляции");
    ASSERT_EQ(lists.size(), 1u);
    AtspiAccessible* list = lists.front().get();
    const std::vector<std::string>& items = DemodulatorLists[0].items;
    const std::string before = Name(list);
    const auto at = std::find(items.begin(), items.end(), before);
    ASSERT_NE(at, items.end()) << before;
    const bool last = at + 1 == items.end();
    const std::string after = last ? *(at - 1) : *(at + 1);

    for (const auto& [key, from, to] : {std::tuple{last ? KeyUp : KeyDown, before, after},
                                        std::tuple{last ? KeyDown : KeyUp, after, before}}) {
        SCOPED_TRACE(from + " -> " + to);
        Log->Events.clear();
        ASSERT_TRUE(DoAction(list, "ShowMenu"));
        // The open list holds the keyboard; the arrow moves in it and Enter chooses.
        ASSERT_TRUE(PressKey(key));
        ASSERT_TRUE(PressKey(KeyReturn));
        const auto told = [&] {
            for (const TEvent* e : Log->About({list}))
                if (e->type == "object:property-change:accessible-name")
                    return true;
            return false;
        };
        EXPECT_TRUE(PumpUntil(told, 20s)) << "no name change told";
        EXPECT_EQ(Name(list), to);
        EXPECT_EQ(LabelledBy(list).front(), "Вид модуляции");
    }
}

// The spin buttons beside the carrier and clock fields, and their arrows, are buttons to a
// screen reader (not fillers), named by the field they step.
TEST_F(ScreenReader, SpinButtonsAreButtons) {
    std::vector<TAccessible> buttons;
    Collect(Frame.get(), ATSPI_ROLE_PUSH_BUTTON, buttons);
    std::set<std::string> names;
    for (TAccessible& button : buttons)
        names.insert(Name(button.get()));
    for (const char* field : {"Несущая, кГц", "Тактовая, кГц"})
        for (const char* part : {" больше/меньше", " больше", " меньше"})
            EXPECT_EQ(names.count(std::string(field) + part), 1u) << field << part;
    std::vector<TAccessible> fillers;
    Collect(Frame.get(), ATSPI_ROLE_FILLER, fillers);
    for (TAccessible& filler : fillers)
        EXPECT_EQ(Name(filler.get()).find("больше"), std::string::npos) << Name(filler.get());
}

// While the board's figures stay, the polled read-outs and lamps tell nothing: no text change,
// no name or description change over three polls of the measurements (counted in the driver's
// call log: each poll reads the clock measurement register, 0xA0 + channel).
TEST_F(ScreenReader, ReadOutsTellNothingWhileTheirValuesStay) {
    std::vector<AtspiAccessible*> watched;
    std::vector<TAccessible> held;
    for (const char* name : {"Измеренное значение несущей частоты", "Измеренное значение тактовой частоты",
                             "РРУ1 дискретный аттенюатор", "РРУ2 уровень"}) {
        TAccessible box = TextNamed(name);
        ASSERT_TRUE(box) << name;
        watched.push_back(box.get());
        held.push_back(std::move(box));
    }
    ASSERT_FALSE(Take(atspi_text_get_text(ATSPI_TEXT(watched[0]), 0, -1, nullptr)).empty())
        << "the measurement was never written";
    std::vector<TAccessible> lamps;
    Collect(Frame.get(), ATSPI_ROLE_FILLER, lamps);
    for (TAccessible& lamp : lamps) {
        const std::string name = Name(lamp.get());
        if (name == "ВН" || name == "ТЧ" || name == "АЦП" || name.find("синхронизация") != std::string::npos)
            watched.push_back(lamp.get());
    }
    EXPECT_GE(watched.size(), 4u + 3u + 32u);

    Log->Events.clear();
    TLogTail calls(Folder->File("calls.log"));
    calls.Count(std::regex("$^")); // from here on
    const std::regex poll(R"(^_devinp dev=\d+ \$A[0-9A-F] )");
    int polls = 0;
    const bool polled = PumpUntil(
        [&] {
            polls += calls.Count(poll);
            return polls >= 3 || !Log->About(watched).empty();
        },
        30s);
    EXPECT_TRUE(polled) << "the measurements were not polled";
    for (const TEvent* e : Log->About(watched))
        ADD_FAILURE() << e->type << " from \"" << Name(e->source.get()) << "\": \"" << e->text << "\"";
}

} // namespace
