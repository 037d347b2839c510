#include "fmVerInf.h"

TfmVerInf* fmVerInf = nullptr;

// The version panel and the release history come with the menus.
TfmVerInf::TfmVerInf() : TForm("fmVerInf", "О программе") {
    setWindowFlags(Qt::Tool);
}
