// The demultiplexer's numeric field checks (the whole typed value against the field's bounds,
// empty and non-numeric text) and the reset of a settings record to its valid ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "DMXRanges.h"

namespace {

using Check = TDMXFieldCheck (*)(std::string_view);
using platform::MessageKind;

// Bundles one entry field's checker with what a refusal must hand back. That is the default
// substituted for the typed value, plus the message texts for out-of-range and for empty input.
// These defaults match those given for the same fields in RangeFields (512, 256, 1008, 2, 64).
struct TField {
    const char* name;
    Check check;
    std::uint16_t defaultValue;
    const char* rangeText;
    const char* emptyText;
};

const TField IBSPeriod{"IBSPeriod", CheckIBSPeriod, 512,
                       "Диапазон вводимых значений в поле IBS период от 48 до 65536!",
                       "В поле IBS период ничего не введено!"};
const TField IBSKadr{"IBSKadr", CheckIBSKadr, 256, "Диапазон вводимых значений в поле IBS кадр от 8 до 256!",
                     "В поле IBS кадр ничего не введено!"};
const TField EDMACPeriod{"EDMACPeriod", CheckEDMACPeriod, 1008,
                         "Диапазон вводимых значений в поле EDMAC период от 128 до 65536!",
                         "В поле EDMAC период ничего не введено!"};
const TField K2944SKadr{"K2944SKadr", CheckK2944SKadr, 2,
                        "Диапазон вводимых значений в поле K2944 суперкадр период от 2 до 256!",
                        "В поле K2944 суперкадр ничего не введено!"};
const TField K2944Kadr{"K2944Kadr", CheckK2944Kadr, 64,
                       "Диапазон вводимых значений в поле K2944 кадр период от 8 до 256!",
                       "В поле K2944 кадр ничего не введено!"};

// Each outcome selects one branch of the switch below and corresponds to one TDMXFieldCheck kind.
enum class TOutcome { Accepted, OutOfRange, Empty, NotANumber };

struct TCheckCase {
    const TField* field;
    const char* text;
    TOutcome outcome;
    // Only Accepted cases read this member; every other case passes 0.
    std::uint16_t accepted; // the value when accepted
};

class FieldChecks : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(FieldChecks, ValueMessageAndBox) {
    const TCheckCase& c = GetParam();
    // Each checker takes the raw text and returns kind, value, message and message-box type
    // together, so one call is enough to assert all four.
    const TDMXFieldCheck r = c.field->check(c.text);
    switch (c.outcome) {
    case TOutcome::Accepted:
        EXPECT_EQ(r.Kind, TDMXFieldCheck::Accepted);
        EXPECT_TRUE(r.Ok());
        EXPECT_EQ(r.Value, c.accepted);
        EXPECT_EQ(r.Message, "");
        break;
    // An out-of-range value is replaced by the field's default and reported with the range text in
    // an Information box.
    case TOutcome::OutOfRange:
        EXPECT_EQ(r.Kind, TDMXFieldCheck::OutOfRange);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Value, c.field->defaultValue);
        EXPECT_EQ(r.Message, c.field->rangeText);
        EXPECT_EQ(r.Box, MessageKind::Information);
        break;
    // Empty input also yields the default, but with the empty-field text in an Error box, so it
    // can be told apart from an out-of-range value.
    case TOutcome::Empty:
        EXPECT_EQ(r.Kind, TDMXFieldCheck::Empty);
        EXPECT_EQ(r.Value, c.field->defaultValue);
        EXPECT_EQ(r.Message, c.field->emptyText);
        EXPECT_EQ(r.Box, MessageKind::Error);
        break;
    // All five fields share this single text and a Warning box; the value is not asserted for this
    // outcome.
    case TOutcome::NotANumber:
        EXPECT_EQ(r.Kind, TDMXFieldCheck::NotANumber);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Message, "В поле ничего не введено или введено недопустимое значение!");
        EXPECT_EQ(r.Box, MessageKind::Warning);
        break;
    }
}

// One-letter aliases keep each case of the table below on a short line.
constexpr auto A = TOutcome::Accepted;
constexpr auto R = TOutcome::OutOfRange;
constexpr auto E = TOutcome::Empty;
constexpr auto N = TOutcome::NotANumber;

// Each out-of-range probe above the type's limit lands, modulo 65536, on a value the field
// accepts. 131120 is 2*65536+48, 65544 is 65536+8, 65664 is 65536+128 and 65538 is 65536+2. A
// check that kept only the low 16 bits would take them, so the expected OutOfRange proves the full
// number is compared. Leading spaces, signs alone, exponents and commas must give NotANumber.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FieldChecks,
    ::testing::Values(
        // 16-bit fields: the whole number is compared, so 65536 and 65583 (47 and 0 modulo 65536)
        // are refused, 65535 is taken.
        TCheckCase{&IBSPeriod, "47", R, 0}, TCheckCase{&IBSPeriod, "48", A, 48},
        TCheckCase{&IBSPeriod, "512", A, 512}, TCheckCase{&IBSPeriod, "65535", A, 65535},
        TCheckCase{&IBSPeriod, "65536", R, 0}, TCheckCase{&IBSPeriod, "65583", R, 0},
        TCheckCase{&IBSPeriod, "131120", R, 0}, TCheckCase{&IBSPeriod, "99999999999999999999", R, 0},
        TCheckCase{&IBSPeriod, "0", R, 0}, TCheckCase{&IBSPeriod, "-5", R, 0},
        TCheckCase{&IBSPeriod, "", E, 0}, TCheckCase{&IBSPeriod, "12a", N, 0},
        TCheckCase{&IBSPeriod, "-", N, 0}, TCheckCase{&IBSPeriod, " 48", N, 0},
        TCheckCase{&IBSKadr, "7", R, 0}, TCheckCase{&IBSKadr, "8", A, 8}, TCheckCase{&IBSKadr, "256", A, 256},
        TCheckCase{&IBSKadr, "257", R, 0}, TCheckCase{&IBSKadr, "65544", R, 0},
        TCheckCase{&IBSKadr, "", E, 0}, TCheckCase{&IBSKadr, "1e2", N, 0},
        TCheckCase{&EDMACPeriod, "127", R, 0}, TCheckCase{&EDMACPeriod, "128", A, 128},
        TCheckCase{&EDMACPeriod, "65535", A, 65535}, TCheckCase{&EDMACPeriod, "65536", R, 0},
        TCheckCase{&EDMACPeriod, "65664", R, 0}, TCheckCase{&EDMACPeriod, "", E, 0},
        TCheckCase{&EDMACPeriod, "1,5", N, 0}, TCheckCase{&K2944SKadr, "1", R, 0},
        TCheckCase{&K2944SKadr, "2", A, 2}, TCheckCase{&K2944SKadr, "256", A, 256},
        TCheckCase{&K2944SKadr, "257", R, 0}, TCheckCase{&K2944SKadr, "65538", R, 0},
        TCheckCase{&K2944SKadr, "", E, 0}, TCheckCase{&K2944SKadr, "x", N, 0},
        TCheckCase{&K2944Kadr, "7", R, 0}, TCheckCase{&K2944Kadr, "8", A, 8},
        TCheckCase{&K2944Kadr, "64", A, 64}, TCheckCase{&K2944Kadr, "256", A, 256},
        TCheckCase{&K2944Kadr, "257", R, 0}, TCheckCase{&K2944Kadr, "", E, 0},
        TCheckCase{&K2944Kadr, "6 4", N, 0}),
    [](const auto& info) {
        // The test name joins the field name and the typed text with an underscore and passes the
        // result to testsupport::IndexedName.
        return testsupport::IndexedName(info, std::string(info.param.field->name) + "_" + info.param.text);
    });

// One field of the record with its valid range and default.
struct TRangeField {
    // The stringized member path, used in traces and failure messages.
    const char* name;
    long long min, max, defaultValue;
    // Decides whether max + 1 can be stored in the member at all. If it cannot, that probe is
    // skipped.
    long long typeMax; // the field type's largest value
    // The setter casts to the member's own type, so the value lands as the record would hold it
    // after loading.
    void (*set)(TDMX&, long long);
    long long (*get)(const TDMX&);
};

// decltype on a value-initialized TDMX gives each member's declared type, so typeMax and both
// casts follow that type. The lambdas capture nothing and so convert to the plain function
// pointers TRangeField holds.
#define RANGE_FIELD(path, lo, hi, def)                                                                       \
    TRangeField {                                                                                            \
#path, lo, hi, def, static_cast<long long>(std::numeric_limits<decltype(TDMX{}.path)>::max()),          \
            [](TDMX& d, long long v) { d.path = static_cast<decltype(d.path)>(v); },                             \
            [](const TDMX& d) { return static_cast<long long>(d.path); }    \
    }

// The bounds and defaults CheckDMXRanges must enforce, one entry per checked member. Members
// absent here are expected to be left untouched.
const std::vector<TRangeField> RangeFields = {
    RANGE_FIELD(DopLevel.Kind, 0, 4, 0),
    RANGE_FIELD(DopLevel.Inversion, 0, 1, 0),
    RANGE_FIELD(DopLevel.IBSPeriod, 48, 65535, 512),
    RANGE_FIELD(DopLevel.IBSKadr, 8, 256, 256),
    RANGE_FIELD(DopLevel.IBSDecrmb, 0, 1, 0),
    RANGE_FIELD(DopLevel.IDRSpeed, 0, 3, 0),
    RANGE_FIELD(DopLevel.EDMACPeriod, 128, 65535, 1008),
    RANGE_FIELD(DopLevel.K2944SKadr, 2, 256, 2),
    RANGE_FIELD(DopLevel.K2944Kadr, 8, 256, 64),
    RANGE_FIELD(SecondLevel.Kind, 0, 4, 0),
    RANGE_FIELD(SecondLevel.NumThread, 0, 3, 0),
    RANGE_FIELD(SecondLevel.Inversion, 0, 1, 0),
    RANGE_FIELD(FirstLevel.Kind, 0, 3, 0),
    RANGE_FIELD(FirstLevel.Inversion, 0, 1, 0),
    RANGE_FIELD(Demux.WhereOn, 0, 1, 0),
    RANGE_FIELD(Demux.Sync, 0, 1, 0),
    RANGE_FIELD(NS.WhereOn, 0, 1, 0),
    RANGE_FIELD(NS.Inversion, 0, 1, 0),
};

// A record whose every field holds a valid value other than its default where one exists.
TDMX ValidRecord() {
    TDMX d;
    for (const TRangeField& f : RangeFields)
        f.set(d, f.defaultValue == f.max ? f.min : f.max);
    return d;
}

// Each field alone at its bounds and one step outside them: inside stays, outside becomes the
// default, and no other field changes.
TEST(CheckDMXRanges, EveryFieldAtAndBeyondItsBounds) {
    for (const TRangeField& f : RangeFields) {
        SCOPED_TRACE(f.name);
        // Each pair is (value typed into the field, value expected after the check). Both bounds
        // must survive unchanged.
        std::vector<std::pair<long long, long long>> probes = {{f.min, f.min}, {f.max, f.max}};
        // A minimum of zero has no lower neighbour to probe.
        if (f.min > 0)
            probes.emplace_back(f.min - 1, f.defaultValue);
        // With max equal to typeMax, max + 1 would wrap in set's cast and no longer be outside the
        // range.
        if (f.max < f.typeMax)
            probes.emplace_back(f.max + 1, f.defaultValue);
        for (const auto& [typed, expected] : probes) {
            SCOPED_TRACE(typed);
            TDMX d = ValidRecord();
            f.set(d, typed);
            // The reference differs from the probed record only in the field under test. Comparing
            // every field therefore catches both a wrong result and a change to some other field.
            TDMX reference = d;
            f.set(reference, expected);
            CheckDMXRanges(d);
            for (const TRangeField& g : RangeFields)
                EXPECT_EQ(g.get(d), g.get(reference)) << g.name;
        }
    }
}

// A record with every field out of range (what an edited settings file may hold) comes back
// with the defaults; the flags and the paths are left alone.
TEST(CheckDMXRanges, AllInvalidGetDefaults) {
    // The flags and paths get values other than their defaults so the test can show the check
    // leaves them alone.
    TDMX d;
    d.DMXON = true;
    d.DopLevel.ON_OFF = true;
    d.Demux.Mask = "mask.txt";
    d.NS.Descript = "frame.txt";
    for (const TRangeField& f : RangeFields)
        f.set(d, f.min > 0 ? f.min - 1 : f.max + 1);
    CheckDMXRanges(d);
    for (const TRangeField& f : RangeFields)
        EXPECT_EQ(f.get(d), f.defaultValue) << f.name;
    EXPECT_TRUE(d.DMXON);
    EXPECT_TRUE(d.DopLevel.ON_OFF);
    EXPECT_EQ(d.Demux.Mask, "mask.txt");
    EXPECT_EQ(d.NS.Descript, "frame.txt");
    // The defaults themselves are valid: a second pass changes nothing.
    TDMX again = d;
    CheckDMXRanges(again);
    for (const TRangeField& f : RangeFields)
        EXPECT_EQ(f.get(again), f.defaultValue) << f.name;
}

} // namespace
