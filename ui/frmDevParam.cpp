/*
 * Builds the board-identity frame as eight label and read-only box pairs from one table, Rows.
 * Each row holds pointers to the frame's own members, so the constructor, which stores the
 * widgets, and TranslateFrame, which changes their captions, walk the same list in the same order.
 * ShowDevParameters fills the boxes from an identity record, or from the board object's record
 * when there is one.
 */
#include "frmDevParam.h"

#include "MainGlobals.h"
#include "board/VirelHWClass.h"
#include "widgets/TextFile.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// label and edit are pointers to members of TfrmDevParam; the constructor writes the new widgets
// through them, and TranslateFrame reads them back.
struct Row {
    QLabel* TfrmDevParam::*label;
    QLineEdit* TfrmDevParam::*edit;
    const char* labelName;
    const char* editName;
    const char* russian;
    const char* english;
};

// In order from the top; labels at y 11 + 24 k, boxes at y 8 + 24 k.
const Row Rows[] = {
    {&TfrmDevParam::lblDevNum, &TfrmDevParam::edDevNum, "lblDevNum", "edDevNum", "Номер устройства в системе",
     "Device Number"},
    {&TfrmDevParam::lblSerial, &TfrmDevParam::edDevSerial, "lblSerial", "edDevSerial",
     "Серийный номер устройства", "Device Serial"},
    {&TfrmDevParam::lblModuleVersion, &TfrmDevParam::edModuleVersion, "lblModuleVersion", "edModuleVersion",
     "Версия модуля", "Module version"},
    {&TfrmDevParam::lblDecoderVersion, &TfrmDevParam::edDecoderVersion, "lblDecoderVersion",
     "edDecoderVersion", "Версия мезонинного модуля", "Decoder version"},
    {&TfrmDevParam::lblLConverterType, &TfrmDevParam::edLCType, "lblLConverterType", "edLCType",
     "Тип L-конвертора", "L-converter type"},
    {&TfrmDevParam::lblLConverterSerial, &TfrmDevParam::edLCSerial, "lblLConverterSerial", "edLCSerial",
     "Серийный номер L-конвертора", "L-converter serial"},
    {&TfrmDevParam::lblLCVer, &TfrmDevParam::edLCVer, "lblLCVer", "edLCVer", "Версия L-конвертора",
     "L-converter version"},
    {&TfrmDevParam::lblInterfaceVersion, &TfrmDevParam::edInterfaceVersion, "lblInterfaceVersion",
     "edInterfaceVersion", "Версия интерфейса", "Interface version"},
};

} // namespace

TfrmDevParam::TfrmDevParam(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // Eight rows at a 24 px step: the last box starts at y 8 + 24 × 7 = 176 and ends at 194,
    // inside the 212 px height.
    setFixedSize(292, 212);
    int k = 0;
    for (const Row& row : Rows) {
        QLabel* label = new QLabel(row.english, this);
        label->setObjectName(row.labelName);
        // Example: the fourth row (k = 3) puts its label at y 83 and its box at y 80, so the 15 px
        // label sits 3 px below the 18 px box.
        label->setGeometry(8, 11 + 24 * k, 170, 15);
        QLineEdit* edit = new QLineEdit(this);
        edit->setObjectName(row.editName);
        edit->setGeometry(180, 8 + 24 * k, 102, 18);
        edit->setReadOnly(true);
        // The box's base colour is set to the button colour, so read-only values look like part of
        // the panel, not like input fields.
        edit->setBackgroundRole(QPalette::Button);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
        // The buddy ties the label to its box, so focus and accessibility move from the caption to
        // the value.
        label->setBuddy(edit);
        edit->setAccessibleName(row.english);
        this->*row.label = label;
        this->*row.edit = edit;
        ++k;
    }
}

void TfrmDevParam::ShowDevParameters() {
    if (BoardObj != nullptr)
        ShowDevParameters(BoardObj->DevPar);
}

void TfrmDevParam::ShowDevParameters(const DevsParams& DevPar) {
    edDevNum->setText(QString::number(DevPar.DeviceNum));
    // For device number 255, every box except the number and the interface version shows "-", and
    // no other record field is read.
    if (DevPar.DeviceNum == 255) {
        for (QLineEdit* box : {edDevSerial, edModuleVersion, edLCType, edDecoderVersion, edLCSerial, edLCVer})
            box->setText("-");
        return;
    }
    edDevSerial->setText(DecodeText(DevPar.Serial));
    edModuleVersion->setText(DecodeText(DevPar.ModuleVersion));
    edLCType->setText(QString::number(DevPar.LCType));
    edDecoderVersion->setText("M");
    edLCSerial->setText(DecodeText(DevPar.LCSerial));
    edLCVer->setText(DecodeText(DevPar.LCVer));
    edInterfaceVersion->setText(QString::number(DevPar.InterfaceVer));
}

void TfrmDevParam::TranslateFrame(std::uint8_t lang) {
    // Any other lang value returns before touching the captions, so they keep the language they
    // had.
    if (lang > 1)
        return;
    for (const Row& row : Rows) {
        // Each box's accessible name follows its caption, so screen readers use the same language
        // as the labels.
        const QString caption = lang == 0 ? row.russian : row.english;
        (this->*row.label)->setText(caption);
        (this->*row.edit)->setAccessibleName(caption);
    }
}
