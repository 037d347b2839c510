/*
 * Parses and prints the per-channel transmit chain setting. ParseTxChains splits the text on ';'
 * and hands each non-empty item to ParseOne, which checks the channel number and splits the rest
 * on '+'. The first part must be a name from kCodes, and later parts may add rs and scr once each.
 * TxChainText uses the same kCodes table in reverse, so every inner-code name it prints is one
 * ParseOne accepts.
 */
#include "TransmitChain.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace virelm::sim {

namespace {

struct CodeName {
    const char* name;
    InnerCode code;
};

constexpr CodeName kCodes[] = {
    {"none", InnerCode::None},     {"k7-1/2", InnerCode::K7Half}, {"dvb-2/3", InnerCode::Dvb23},
    {"dvb-3/4", InnerCode::Dvb34}, {"dvb-5/6", InnerCode::Dvb56}, {"dvb-7/8", InnerCode::Dvb78},
    {"tpc", InnerCode::Tpc},
};

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    // Once b is found, find_last_not_of also finds a character, so the length is never computed
    // from npos.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool ParseOne(const std::string& item, unsigned& channel, TxChain& chain) {
    const size_t colon = item.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string ch = Trim(item.substr(0, colon));
    // The two-digit limit keeps atoi in range before the 1..16 check: "07" gives 7, while "017"
    // fails here on length alone.
    if (ch.empty() || ch.size() > 2 || ch.find_first_not_of("0123456789") != std::string::npos)
        return false;
    channel = static_cast<unsigned>(std::atoi(ch.c_str()));
    if (channel < 1 || channel > 16)
        return false;
    std::vector<std::string> parts;
    std::istringstream in(item.substr(colon + 1));
    for (std::string p; std::getline(in, p, '+');)
        parts.push_back(Trim(p));
    // An item such as "3:" leaves nothing after the colon, so getline yields no part and the item
    // is rejected.
    if (parts.empty())
        return false;
    TxChain c;
    bool known = false;
    for (const CodeName& n : kCodes)
        if (parts[0] == n.name) {
            c.code = n.code;
            known = true;
        }
    if (!known)
        return false;
    for (size_t i = 1; i < parts.size(); ++i) {
        // A repeated option fails the whole item, so "tpc+rs+rs" is rejected rather than folded
        // into one.
        if (parts[i] == "rs" && !c.rs)
            c.rs = true;
        else if (parts[i] == "scr" && !c.scr)
            c.scr = true;
        else
            return false;
    }
    // chain is written only after every part checked out.
    chain = c;
    return true;
}

} // namespace

bool ParseTxChains(const std::string& text, TxChains& out) {
    // Each value-initialized TxChain is K7Half without rs or scr, which is what unlisted channels
    // keep; a channel listed twice takes its later item.
    TxChains chains{};
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ';');) {
        item = Trim(item);
        if (item.empty())
            continue;
        unsigned ch = 0;
        TxChain c;
        if (!ParseOne(item, ch, c))
            return false;
        // ParseOne only returns true for channels 1..16, so the index is 0..15.
        chains[ch - 1] = c;
    }
    out = chains;
    return true;
}

std::string TxChainText(const TxChain& chain) {
    std::string t;
    for (const CodeName& n : kCodes)
        if (n.code == chain.code)
            t = n.name;
    if (chain.rs)
        t += "+rs";
    if (chain.scr)
        t += "+scr";
    return t;
}

} // namespace virelm::sim
