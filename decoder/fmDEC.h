// FEC decoder window: the decoder kind and its parameters, and the two chain flags.
#pragma once

#include <cstdint>

#include "DEC.h"
#include "widgets/Form.h"

class TfmDEC : public TForm {
  public:
    TfmDEC();

    TDEC DEC{};                  // persisted settings record
    std::uint8_t DECChOrder{};   // 0 "A -> B", 1 "B -> A"; persisted
    std::uint8_t DECSpectrInv{}; // 0 "Есть", 1 "Нет"; persisted
};

extern TfmDEC* fmDEC;
