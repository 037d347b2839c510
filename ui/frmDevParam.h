// The board identity frame: device number, serial, versions and converter type.
#pragma once

#include <cstdint>

#include <QWidget>

class QLabel;
class QLineEdit;
struct DevsParams;

class TfrmDevParam : public QWidget {
  public:
    // name: the instance's system name (frmDevParam1 on the options window).
    TfrmDevParam(const QString& name, QWidget* parent);

    // Fills the boxes from BoardObj->DevPar (the caller refreshes it with GetDevParams first).
    // Main thread. Does nothing while there is no board object.
    void ShowDevParameters();
    // Fills the boxes from an identity record.
    void ShowDevParameters(const DevsParams& DevPar);
    // lang 0: Russian captions; 1: English (the design captions); other values change nothing.
    void TranslateFrame(std::uint8_t lang);

    QLabel* lblDevNum;
    QLabel* lblSerial;
    QLabel* lblModuleVersion;
    QLabel* lblDecoderVersion;
    QLabel* lblLConverterType;
    QLabel* lblLConverterSerial;
    QLabel* lblLCVer;
    QLabel* lblInterfaceVersion;

    QLineEdit* edDevNum;
    QLineEdit* edDevSerial;
    QLineEdit* edModuleVersion;
    QLineEdit* edDecoderVersion;
    QLineEdit* edLCType;
    QLineEdit* edLCSerial;
    QLineEdit* edLCVer;
    QLineEdit* edInterfaceVersion;
};
