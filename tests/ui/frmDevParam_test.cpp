/*
 * Checks the board-identity frame: where its eight read-only boxes and labels sit, how
 * ShowDevParameters fills the boxes from a DevsParams, the dashes shown for device number 255, and
 * how TranslateFrame switches the captions. The fixture declares the parent widget before the
 * frame, so the frame is built after it and destroyed first, and the parent never deletes a live
 * child twice.
 */
#include "TestApp.h"
#include "board/VirelHWClass.h"
#include "frmDevParam.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class DevParamFrame : public TQtTest {
  protected:
    // Box and Label look a child up by object name and dereference it unchecked, so every name
    // passed must exist in the frame.
    QString Box(const char* name) { return frame.findChild<QLineEdit*>(name)->text(); }
    QString Label(const char* name) { return frame.findChild<QLabel*>(name)->text(); }

    QWidget parent;
    TfrmDevParam frame{"frmDevParam1", &parent};
};

// Known values for every field, so each box can be matched to the field it shows.
DevsParams Board() {
    DevsParams p{};
    p.DeviceNum = 2;
    p.Serial = "SN-0042";
    p.LCType = 1;
    p.ModuleVersion = "M-3.1";
    p.LCSerial = "LC-77";
    p.LCVer = std::string("3"); // assigning the one-letter literal trips a false -Wrestrict of GCC 12
    p.InterfaceVer = 3;
    return p;
}

TEST_F(DevParamFrame, LayoutAndDesignCaptions) {
    EXPECT_EQ(frame.objectName(), "frmDevParam1");
    EXPECT_EQ(frame.size(), QSize(292, 212));
    const char* const boxes[] = {"edDevNum", "edDevSerial", "edModuleVersion", "edDecoderVersion",
                                 "edLCType", "edLCSerial",  "edLCVer",         "edInterfaceVersion"};
    int k = 0;
    for (const char* name : boxes) {
        const QLineEdit* box = frame.findChild<QLineEdit*>(name);
        ASSERT_NE(box, nullptr) << name;
        // Boxes are stacked 24 px apart from y 8, so the eighth (k = 7) sits at y 176.
        EXPECT_EQ(box->geometry(), QRect(180, 8 + 24 * k, 102, 18)) << name;
        EXPECT_TRUE(box->isReadOnly()) << name;
        ++k;
    }
    EXPECT_EQ(Label("lblDevNum"), "Device Number");
    EXPECT_EQ(Label("lblInterfaceVersion"), "Interface version");
    EXPECT_EQ(frame.findChild<QLabel*>("lblLCVer")->x(), 8);
    EXPECT_EQ(frame.findChild<QLabel*>("lblLCVer")->y(), 155);
}

TEST_F(DevParamFrame, ShowsBoardIdentity) {
    frame.ShowDevParameters(Board());
    EXPECT_EQ(Box("edDevNum"), "2");
    EXPECT_EQ(Box("edDevSerial"), "SN-0042");
    EXPECT_EQ(Box("edModuleVersion"), "M-3.1");
    EXPECT_EQ(Box("edDecoderVersion"), "M");
    EXPECT_EQ(Box("edLCType"), "1");
    EXPECT_EQ(Box("edLCSerial"), "LC-77");
    EXPECT_EQ(Box("edLCVer"), "3");
    EXPECT_EQ(Box("edInterfaceVersion"), "3");
}

TEST_F(DevParamFrame, NoBoardShowsDashesAndKeepsInterfaceVersion) {
    // The full identity is shown first so the interface-version box holds 3 before the no-board
    // call.
    frame.ShowDevParameters(Board());
    DevsParams none = Board();
    // Device number 255 marks no board: the number itself is still shown, the identity boxes get
    // dashes, and InterfaceVer 0 leaves the earlier 3 in place.
    none.DeviceNum = 255;
    none.InterfaceVer = 0;
    frame.ShowDevParameters(none);
    EXPECT_EQ(Box("edDevNum"), "255");
    for (const char* name :
         {"edDevSerial", "edModuleVersion", "edLCType", "edDecoderVersion", "edLCSerial", "edLCVer"})
        EXPECT_EQ(Box(name), "-") << name;
    EXPECT_EQ(Box("edInterfaceVersion"), "3");
}

TEST_F(DevParamFrame, TranslatesCaptions) {
    // Index 0 gives the Russian captions and 1 the English ones.
    frame.TranslateFrame(0);
    const std::pair<const char*, const char*> russian[] = {
        {"lblDevNum", "Номер устройства в системе"}, {"lblSerial", "Серийный номер устройства"},
        {"lblModuleVersion", "Версия модуля"},       {"lblDecoderVersion", "Версия мезонинного модуля"},
        {"lblLConverterType", "Тип L-конвертора"},   {"lblLConverterSerial", "Серийный номер L-конвертора"},
        {"lblLCVer", "Версия L-конвертора"},         {"lblInterfaceVersion", "Версия интерфейса"}};
    for (const auto& [name, text] : russian)
        EXPECT_EQ(Label(name), QString::fromUtf8(text)) << name;
    // Index 2 leaves the Russian captions set by the previous call.
    frame.TranslateFrame(2); // other languages change nothing
    EXPECT_EQ(Label("lblSerial"), QString::fromUtf8("Серийный номер устройства"));
    frame.TranslateFrame(1);
    EXPECT_EQ(Label("lblSerial"), "Device Serial");
    EXPECT_EQ(Label("lblLConverterSerial"), "L-converter serial");
}

} // namespace
