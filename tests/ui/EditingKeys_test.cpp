// The editing keys in the numeric fields of every kind of window: Delete (which X11 reports with
// the text "\x7f"), the arrows, Home, End and their Shift selections edit the field and show no
// box; a character outside the field's set is still dropped with the field's box.
#include "AppWindows.h"
#include "CaseName.h"
#include "TestApp.h"
#include "platform/FixedDecimalSeparator.h"
#include "platform/MessageRecorder.h"
#include "platform/Services.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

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
};

class EditingKeys : public ::testing::TestWithParam<TFieldCase> {
  protected:
    void SetUp() override {
        TestApp();
        OldSeparator = platform::SetDecimalSeparatorSource(&Comma);
        OldMessages = platform::SetMessageService(&Messages);
        CreateWindows();
    }
    void TearDown() override {
        DestroyWindows();
        platform::SetMessageService(OldMessages);
        platform::SetDecimalSeparatorSource(OldSeparator);
    }

    QLineEdit* Field() {
        for (QWidget* form : QApplication::topLevelWidgets())
            if (form->objectName() == GetParam().Form)
                return form->findChild<QLineEdit*>(GetParam().Field);
        return nullptr;
    }

    // Delete as X11 reports it: the key with the DEL character as its text.
    static void Delete(QLineEdit* box, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Delete, QString(QChar(0x7f)), mods);
    }

    platform::FixedDecimalSeparator Comma{U','};
    platform::DecimalSeparatorSource* OldSeparator = nullptr;
    platform::MessageRecorder Messages;
    platform::MessageService* OldMessages = nullptr;
};

TEST_P(EditingKeys, EditWithoutABoxWhileOtherCharactersAreRefused) {
    QLineEdit* box = Field();
    ASSERT_NE(box, nullptr) << GetParam().Field;
    // As while its stage is on (a demultiplexer level's fields are off until ticked).
    for (QWidget* w = box; !w->isWindow(); w = w->parentWidget())
        w->setEnabled(true);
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
    EXPECT_EQ(Messages.count(), 0u) << Messages.texts()[0];

    box->setText("7");
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString::fromUtf8(GetParam().Refused),
                        Qt::NoModifier);
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(Messages.messages(),
              (std::vector<platform::MessageRecorder::Message>{{GetParam().Kind, GetParam().Box}}));
}

// Every editable field of every window, numeric or not: Delete, Backspace and the arrows edit
// its digits without a box.
class EditingKeysEverywhere : public EditingKeys {};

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
    EXPECT_EQ(Messages.count(), 0u) << (Messages.count() > 0 ? Messages.texts()[0] : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, EditingKeys,
    ::testing::Values(
        TFieldCase{"main carrier", "fmMain", "edMCarrFreq", "x", MessageKind::Information, MainOnlyNumbers},
        TFieldCase{"main gain coefficient", "fmMain", "Edit1", ".", MessageKind::Information,
                   MainOnlyNumbers},
        TFieldCase{"options gain limit", "fmOptions", "edMaxARU2", ",", MessageKind::Information,
                   MainOnlyNumbers},
        TFieldCase{"decoder number", "fmDEC", "edNX", "a", MessageKind::Information, MainOnlyNumbers},
        TFieldCase{"decoder hex", "fmDEC", "edUW1", "g", MessageKind::Information,
                   "В данном поле должны вводится только шестнадцатиричные(HEX) значения!"},
        TFieldCase{"Reed Solomon number", "fmRS", "edBlockLenIESS", "a", MessageKind::Information,
                   MainOnlyNumbers},
        TFieldCase{"Reed Solomon hex", "fmRS", "edSyncRSC", "g", MessageKind::Information,
                   "В данном поле должны вводится только шестнадцатеричные (HEX) значения!"},
        TFieldCase{"demultiplexer", "fmDMX", "edIBSPeriod", "-", MessageKind::Information, MainOnlyNumbers},
        TFieldCase{"spectrum averaging", "fmSpectr", "edUsred", ",", MessageKind::Warning,
                   DisplayOnlyNumbers},
        TFieldCase{"spectrum reference", "fmSpectr", "edRef", "x", MessageKind::Warning, DisplayOnlyNumbers},
        TFieldCase{"panorama reference", "fmPanorama", "edOpora", "+", MessageKind::Warning,
                   DisplayOnlyNumbers}),
    [](const ::testing::TestParamInfo<TFieldCase>& info) {
        return testsupport::IndexedName(info, info.param.Window);
    });

} // namespace
