// The editing keys in the numeric fields of every kind of window: Delete (which X11 reports with
// the text "\x7f"), the arrows, Home, End and their Shift selections edit the field and show no
// box; Esc and the Ctrl shortcuts (which X11 reports with control characters as their text) do
// what they do in any text field without a box; pasted, dropped and composed text enters whole
// when the field admits all of it and not at all otherwise; a character outside the field's set
// typed alone is still dropped with the field's box.
#include "AppWindows.h"
#include "CaseName.h"
#include "TestApp.h"
#include "platform/FixedDecimalSeparator.h"
#include "platform/MessageRecorder.h"
#include "platform/Services.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace {

using platform::MessageKind;

const char* const MainOnlyNumbers = "В данном поле должны вводится только числовые значения!";
const char* const DisplayOnlyNumbers = "В данном поле вводятся только числовые значения";

struct TFieldCase {
    const char* Window;
    const char* Form;    // object name of the window
    const char* Field;   // object name of the field
    const char* Refused; // a character outside the field's set
    MessageKind Kind;
    const char* Box;
    const char* Admitted; // characters the field admits, put after "1"...
    const char* Shown;    // ...show so
    const char* Foreign;  // a text with characters the field does not admit
};

void PrintTo(const TFieldCase& field, std::ostream* os) {
    *os << field.Window;
}

// The windows of the program with a comma as the decimal separator and boxes recorded.
class TWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        OldSeparator = platform::SetDecimalSeparatorSource(&Comma);
        OldMessages = platform::SetMessageService(&Messages);
        CreateWindows();
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QGuiApplication::clipboard()->clear();
        DestroyWindows();
        platform::SetMessageService(OldMessages);
        platform::SetDecimalSeparatorSource(OldSeparator);
    }

    // The field, enabled as while its stage is on (a demultiplexer level's fields are off until
    // ticked).
    static QLineEdit* Field(const TFieldCase& field) {
        for (QWidget* form : QApplication::topLevelWidgets())
            if (form->objectName() == field.Form)
                if (auto* box = form->findChild<QLineEdit*>(field.Field)) {
                    for (QWidget* w = box; !w->isWindow(); w = w->parentWidget())
                        w->setEnabled(true);
                    return box;
                }
        return nullptr;
    }

    // Delete as X11 reports it: the key with the DEL character as its text.
    static void Delete(QLineEdit* box, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Delete, QString(QChar(0x7f)), mods);
    }

    std::string FirstBox() const { return Messages.count() > 0 ? Messages.texts()[0] : std::string(); }

    platform::FixedDecimalSeparator Comma{U','};
    platform::DecimalSeparatorSource* OldSeparator = nullptr;
    platform::MessageRecorder Messages;
    platform::MessageService* OldMessages = nullptr;
};

class EditingKeys : public TWindows, public ::testing::WithParamInterface<TFieldCase> {
  protected:
    QLineEdit* Field() { return TWindows::Field(GetParam()); }
};

TEST_P(EditingKeys, EditWithoutABoxWhileOtherCharactersAreRefused) {
    QLineEdit* box = Field();
    ASSERT_NE(box, nullptr) << GetParam().Field;
    box->setText("123");
    box->setCursorPosition(3);

    QTest::keyClick(box, Qt::Key_Left);
    Delete(box);
    EXPECT_EQ(box->text(), "12");
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(box->selectedText(), "1");
    Delete(box);
    EXPECT_EQ(box->text(), "2");
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "45");
    EXPECT_EQ(box->text(), "245");
    QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box->selectedText(), "45");
    Delete(box);
    EXPECT_EQ(box->text(), "2");
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    Delete(box, Qt::ShiftModifier); // Shift+Delete cuts
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(Messages.count(), 0u) << FirstBox();

    box->setText("7");
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString::fromUtf8(GetParam().Refused),
                        Qt::NoModifier);
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(Messages.messages(),
              (std::vector<platform::MessageRecorder::Message>{{GetParam().Kind, GetParam().Box}}));
}

// Every editable field of every window, numeric or not: Delete, Backspace and the arrows edit
// its digits without a box.
class EditingKeysEverywhere : public TWindows {};

TEST_F(EditingKeysEverywhere, DeleteEditsEveryFieldOfEveryWindow) {
    int fields = 0;
    for (QWidget* form : QApplication::topLevelWidgets()) {
        for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
            if (box->window() != form || box->isReadOnly() || box->objectName().isEmpty() ||
                box->objectName().startsWith("qt_"))
                continue;
            SCOPED_TRACE((form->objectName() + "." + box->objectName()).toStdString());
            for (QWidget* w = box; !w->isWindow(); w = w->parentWidget())
                w->setEnabled(true);
            const QString text = box->maxLength() >= 2 ? "12" : "1";
            box->setText(text);
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_Left);
            QTest::keyClick(box, Qt::Key_Home);
            Delete(box);
            EXPECT_EQ(box->text(), text.mid(1));
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_Backspace);
            EXPECT_EQ(box->text(), "");
            ++fields;
        }
    }
    EXPECT_GE(fields, 60);
    EXPECT_EQ(Messages.count(), 0u) << FirstBox();
}

const TFieldCase FieldCases[] = {
    {"main carrier", "fmMain", "edMCarrFreq", "x", MessageKind::Information, MainOnlyNumbers, ",5", "1,5",
     "12abc"},
    {"main gain coefficient", "fmMain", "Edit1", ".", MessageKind::Information, MainOnlyNumbers, ",5", "1,5",
     "1.5"},
    {"options gain limit", "fmOptions", "edMaxARU2", ",", MessageKind::Information, MainOnlyNumbers, ".5",
     "1.5", "1,5"},
    {"decoder number", "fmDEC", "edNX", "a", MessageKind::Information, MainOnlyNumbers, "25", "125", "12abc"},
    {"decoder hex", "fmDEC", "edUW1", "g", MessageKind::Information,
     "В данном поле должны вводится только шестнадцатиричные(HEX) значения!", "aF", "1AF", "12xyz"},
    {"Reed Solomon number", "fmRS", "edBlockLenIESS", "a", MessageKind::Information, MainOnlyNumbers, "25",
     "125", "12abc"},
    {"Reed Solomon hex", "fmRS", "edSyncRSC", "g", MessageKind::Information,
     "В данном поле должны вводится только шестнадцатеричные (HEX) значения!", "aF", "1AF", "1g"},
    {"demultiplexer", "fmDMX", "edIBSPeriod", "-", MessageKind::Information, MainOnlyNumbers, "25", "125",
     "12abc"},
    {"spectrum averaging", "fmSpectr", "edUsred", ",", MessageKind::Warning, DisplayOnlyNumbers, "25", "125",
     "12abc"},
    {"spectrum reference", "fmSpectr", "edRef", "x", MessageKind::Warning, DisplayOnlyNumbers, ",5", "1,5",
     "12abc"},
    {"panorama reference", "fmPanorama", "edOpora", "+", MessageKind::Warning, DisplayOnlyNumbers, "-5",
     "1-5", "1+5"},
};

INSTANTIATE_TEST_SUITE_P(Windows, EditingKeys, ::testing::ValuesIn(FieldCases),
                         [](const ::testing::TestParamInfo<TFieldCase>& info) {
                             return testsupport::IndexedName(info, info.param.Window);
                         });

// What an operator does to a field that holds "1": a key as X11 delivers it, or text offered by
// the clipboard, a drag or an input method.
struct TKeyCase {
    const char* Name;
    void (*Act)(QLineEdit* box, const QString& offered);
    enum { Nothing, Admitted, Foreign } Offer; // what the clipboard, the drag, the composition hold
    bool SelectFirst;                          // the field's text selected before
    enum { Kept, Entered, Emptied } Result;    // the field's text after: "1", the field's Shown, ""
    bool SelectedAfter;
    bool CopiedAfter; // the clipboard holds the field's "1" after
};

void PrintTo(const TKeyCase& key, std::ostream* os) {
    *os << key.Name;
}

void Key(QLineEdit* box, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, box, key, text, mods);
}

// The field's own context menu, as the Menu key opens it, and its paste item.
void MenuPaste(QLineEdit* box, const QString&) {
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(box, &menuKey);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = menu->findChild<QAction*>("edit-paste");
    ASSERT_NE(paste, nullptr);
    paste->trigger(); // also when greyed: what it pastes is checked again
    menu->close();
}

void Drop(QLineEdit* box, const QString& offered) {
    QMimeData mime;
    mime.setText(offered);
    const QPoint at(box->width() - 2, box->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}

void Compose(QLineEdit* box, const QString& offered) {
    QInputMethodEvent composed;
    composed.setCommitString(offered);
    QApplication::sendEvent(box, &composed);
}

// clang-format off
const TKeyCase KeyCases[] = {
    {"Esc", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_Escape, Qt::NoModifier, "\x1b"); },
     TKeyCase::Nothing, false, TKeyCase::Kept, false, false},
    {"Ctrl+A", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_A, Qt::ControlModifier, "\x01"); },
     TKeyCase::Nothing, false, TKeyCase::Kept, true, false},
    {"Ctrl+A with the letter as text", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_A, Qt::ControlModifier, "a"); },
     TKeyCase::Nothing, false, TKeyCase::Kept, true, false},
    {"Ctrl+C", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_C, Qt::ControlModifier, "\x03"); },
     TKeyCase::Nothing, true, TKeyCase::Kept, true, true},
    {"Ctrl+X", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_X, Qt::ControlModifier, "\x18"); },
     TKeyCase::Nothing, true, TKeyCase::Emptied, false, true},
    {"Ctrl+Insert", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_Insert, Qt::ControlModifier, ""); },
     TKeyCase::Nothing, true, TKeyCase::Kept, true, true},
    {"Alt+letter", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_X, Qt::AltModifier, "x"); },
     TKeyCase::Nothing, false, TKeyCase::Kept, false, false},
    {"Alt+digit", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_7, Qt::AltModifier, "7"); },
     TKeyCase::Nothing, false, TKeyCase::Kept, false, false},
    {"Ctrl+V admitted", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_V, Qt::ControlModifier, "\x16"); },
     TKeyCase::Admitted, false, TKeyCase::Entered, false, false},
    {"Ctrl+V foreign", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_V, Qt::ControlModifier, "\x16"); },
     TKeyCase::Foreign, false, TKeyCase::Kept, false, false},
    {"Ctrl+V with the letter as text foreign", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_V, Qt::ControlModifier, "v"); },
     TKeyCase::Foreign, false, TKeyCase::Kept, false, false},
    {"Shift+Insert admitted", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_Insert, Qt::ShiftModifier, ""); },
     TKeyCase::Admitted, false, TKeyCase::Entered, false, false},
    {"Shift+Insert foreign", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_Insert, Qt::ShiftModifier, ""); },
     TKeyCase::Foreign, false, TKeyCase::Kept, false, false},
    {"Shift+Insert foreign over a selection", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_Insert, Qt::ShiftModifier, ""); },
     TKeyCase::Foreign, true, TKeyCase::Kept, true, false},
    {"menu paste admitted", MenuPaste, TKeyCase::Admitted, false, TKeyCase::Entered, false, false},
    {"menu paste foreign", MenuPaste, TKeyCase::Foreign, false, TKeyCase::Kept, false, false},
    {"drop admitted", Drop, TKeyCase::Admitted, false, TKeyCase::Entered, false, false},
    {"drop foreign", Drop, TKeyCase::Foreign, false, TKeyCase::Kept, false, false},
    {"input method admitted", Compose, TKeyCase::Admitted, false, TKeyCase::Entered, false, false},
    {"input method foreign", Compose, TKeyCase::Foreign, false, TKeyCase::Kept, false, false},
    {"key with several characters admitted", [](QLineEdit* b, const QString& o) { Key(b, Qt::Key_unknown, Qt::NoModifier, o); },
     TKeyCase::Admitted, false, TKeyCase::Entered, false, false},
    {"key with 5x", [](QLineEdit* b, const QString&) { Key(b, Qt::Key_5, Qt::NoModifier, "5x"); },
     TKeyCase::Nothing, false, TKeyCase::Kept, false, false},
};
// clang-format on

class FieldKeys : public TWindows, public ::testing::WithParamInterface<std::tuple<TFieldCase, TKeyCase>> {};

TEST_P(FieldKeys, NoBoxAndNoForeignCharacter) {
    const auto& [field, key] = GetParam();
    QLineEdit* box = Field(field);
    ASSERT_NE(box, nullptr) << field.Field;
    const QString offered = key.Offer == TKeyCase::Admitted  ? QString(field.Admitted)
                            : key.Offer == TKeyCase::Foreign ? QString(field.Foreign)
                                                             : QString("9");
    QGuiApplication::clipboard()->setText(offered);
    box->setText("1");
    if (key.SelectFirst)
        box->selectAll();

    key.Act(box, offered);

    const QString expected = key.Result == TKeyCase::Entered   ? QString(field.Shown)
                             : key.Result == TKeyCase::Emptied ? QString()
                                                               : QString("1");
    EXPECT_EQ(box->text(), expected);
    EXPECT_EQ(box->selectedText(), key.SelectedAfter ? QString("1") : QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), key.CopiedAfter ? QString("1") : offered);
    EXPECT_EQ(Messages.count(), 0u) << FirstBox();
}

INSTANTIATE_TEST_SUITE_P(WindowsAndKeys, FieldKeys,
                         ::testing::Combine(::testing::ValuesIn(FieldCases), ::testing::ValuesIn(KeyCases)),
                         [](const ::testing::TestParamInfo<std::tuple<TFieldCase, TKeyCase>>& info) {
                             return testsupport::IndexedName(info,
                                                             std::string(std::get<0>(info.param).Window) +
                                                                 " " + std::get<1>(info.param).Name);
                         });

// A typed character stays a typed one when an input method delivers it: refused with the box.
TEST_P(EditingKeys, ComposedSingleForeignCharacterRaisesTheBox) {
    QLineEdit* box = Field();
    ASSERT_NE(box, nullptr) << GetParam().Field;
    box->setText("1");
    Compose(box, QString::fromUtf8(GetParam().Refused));
    EXPECT_EQ(box->text(), "1");
    EXPECT_EQ(Messages.messages(),
              (std::vector<platform::MessageRecorder::Message>{{GetParam().Kind, GetParam().Box}}));
}

// The context menu offers to paste only what the field takes.
TEST_P(EditingKeys, MenuOffersToPasteOnlyAdmittedText) {
    QLineEdit* box = Field();
    ASSERT_NE(box, nullptr) << GetParam().Field;
    for (const auto& [offered, enabled] :
         {std::pair{GetParam().Admitted, true}, {GetParam().Foreign, false}}) {
        SCOPED_TRACE(offered);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(offered));
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &menuKey);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QAction* paste = menu->findChild<QAction*>("edit-paste");
        ASSERT_NE(paste, nullptr);
        EXPECT_EQ(paste->isEnabled(), enabled);
        menu->close();
    }
}

} // namespace
