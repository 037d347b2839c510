#include "fmInfo.h"

TfmInfo* fmInfo = nullptr;

// The memo and its loading come with the demultiplexer window, its only user.
TfmInfo::TfmInfo() : TForm("fmInfo", " Информация") {
    setWindowFlags(Qt::Tool);
}
