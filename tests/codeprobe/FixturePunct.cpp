#include "FixturePunct.h"

#include <string_view>
#include <vector>

namespace fixture {

namespace {

struct TSent {
    bool FromX; // the 171 output, else the 133 output
    int Step;   // 0-based step in the period
};

// Each X or Y is followed by its decimal step, stored 0-based, and any other character is skipped:
// "X1 Y2" gives {X, 0} and {Y, 1}.
std::vector<TSent> ParseArm(std::string_view text) {
    std::vector<TSent> sent;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == 'X' || text[i] == 'Y') {
            int step = 0;
            std::size_t d = i + 1;
            for (; d < text.size() && text[d] >= '0' && text[d] <= '9'; ++d)
                step = 10 * step + (text[d] - '0');
            sent.push_back({text[i] == 'X', step - 1});
            // Placing i on the last digit lets the loop's ++i resume just after the number.
            i = d - 1;
        }
    return sent;
}

} // namespace

TBitPair EncodeK7(std::span<const uint8_t> u) {
    return ConvolutionalEncode(u, 7, 171, 133);
}

TBitPair Puncture(const TBitPair& code, const TPuncturePattern& pattern) {
    const std::vector<TSent> i = ParseArm(pattern.I), q = ParseArm(pattern.Q);
    // Encoder steps past the last whole period are dropped.
    const std::size_t periods = code.First.size() / static_cast<std::size_t>(pattern.Steps);
    TBitPair arms;
    for (std::size_t p = 0; p < periods; ++p) {
        const std::size_t base = p * static_cast<std::size_t>(pattern.Steps);
        // The Q picks are indexed with the same k, which relies on both arms listing equally many
        // picks.
        for (std::size_t k = 0; k < i.size(); ++k) {
            const auto bit = [&](const TSent& s) {
                // With kDvb34 in period 1 (base 3), X1 reads First[3] and Y2 reads Second[4].
                return (s.FromX ? code.First : code.Second)[base + s.Step];
            };
            arms.First.push_back(bit(i[k]));
            arms.Second.push_back(bit(q[k]));
        }
    }
    return arms;
}

TBitPair PuncturedArms(const TPuncturePattern& pattern, std::size_t symbols, uint32_t seed) {
    const std::size_t perPeriod = ParseArm(pattern.I).size();
    // One period more than symbols / perPeriod guarantees enough output: kDvb34 with 100 symbols
    // gives 51 periods, 153 steps and 102 symbols.
    const std::size_t steps = (symbols / perPeriod + 1) * static_cast<std::size_t>(pattern.Steps);
    const TBits u = RandomBits(steps, seed);
    return Puncture(EncodeK7(u), pattern);
}

} // namespace fixture
