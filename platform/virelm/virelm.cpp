// The driver's C interface over the simulated board. Every function runs through
// SimDriver::call, so no exception leaves it and every failure sets the error text.
#include "platform/virelm/virelm.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "DriverError.h"
#include "SimDriver.h"

using virelm::sim::DriverError;
using virelm::sim::SimConfig;
using virelm::sim::SimDriver;

namespace {

// Renders a possibly null C string for the call log.
std::string Text(const char* s) {
    return s ? std::string(s) : std::string("(null)");
}

std::string Quoted(const char* s) {
    if (!s)
        return "(null)";
    // The argument is logged in quotes; a null one is logged as "(null)" without quotes.
    std::string q(1, '"');
    q.append(s).push_back('"');
    return q;
}

std::string Hex(std::uint32_t v) {
    char buf[16];
    // Prints a '$' followed by upper-case hex: 255 becomes "$FF".
    std::snprintf(buf, sizeof buf, "$%X", v);
    return buf;
}

template <typename T> void Need(const T* p) {
    // Throws a DriverError with VIRELM_E_ARGUMENT from inside a call body.
    if (!p)
        throw DriverError(VIRELM_E_ARGUMENT, "Нулевой указатель в аргументе");
}

// Copies an identity text into a 16-byte buffer: zero-filled, all 16 bytes used when it is that long.
void PutText16(char* dst, const std::string& text) {
    std::memset(dst, 0, 16);
    // A text of 16 or more characters fills all 16 bytes with no terminator; a shorter one keeps
    // the zero fill after it.
    std::memcpy(dst, text.data(), text.size() < 16 ? text.size() : 16);
}

// Runs a call whose failure must not escape, also when the driver itself cannot be created.
template <typename F> std::int32_t Guard(F&& f) {
    try {
        // Instance() runs inside the try, so a driver that cannot be created yields
        // VIRELM_E_INTERNAL instead of an exception.
        return f(SimDriver::Instance());
    } catch (...) {
        return VIRELM_E_INTERNAL;
    }
}

// An identity text of an open device; a converter text needs a converter (type other than 0).
std::int32_t IdentityText(const char* name, std::uint8_t* dev, char* text16, std::string SimConfig::*field,
                          bool converter) {
    return Guard([&](SimDriver& d) {
        return d.call(name, dev, "", "", [&] {
            Need(text16);
            // Only the converter texts check the converter type; the module texts read their field
            // regardless.
            if (d.board(dev).converterType() == 0 && converter)
                throw DriverError(VIRELM_E_DEVICE, "L-конвертор не отвечает");
            // The member pointer chooses which SimConfig string is copied.
            PutText16(text16, d.config().*field);
        });
    });
}

} // namespace

extern "C" {

int32_t DeviceSupportedCount(void) {
    std::int32_t count = 0;
    // Guard's code is dropped; count is only set inside the body, so any failure leaves 0.
    Guard([&](SimDriver& d) {
        return d.call("DeviceSupportedCount", nullptr, "", "", [&] { count = d.devices().count(); });
    });
    return count; // 0 also when the driver itself failed
}

const char* GetFullDeviceName(uint8_t* index) {
    // Starts as an empty string so a failed call still returns a readable pointer, never null.
    const char* name = "";
    Guard([&](SimDriver& d) {
        return d.call("GetFullDeviceName", index, "", "", [&] {
            Need(index);
            if (!d.devices().exists(*index))
                throw DriverError(VIRELM_E_NO_DEVICE, "Устройство " + std::to_string(*index) + " не найдено");
            name = d.devices().name(*index);
        });
    });
    return name;
}

int32_t CreateDeviceInstance(uint8_t* dev) {
    return Guard(
        [&](SimDriver& d) { return d.call("CreateDeviceInstance", dev, "", "", [&] { d.open(dev); }); });
}

uint8_t GetDeviceSlotID(uint8_t* dev) {
    // slot keeps 0 when the call fails before reading the device.
    std::uint8_t slot = 0;
    Guard([&](SimDriver& d) {
        return d.call("GetDeviceSlotID", dev, "", "", [&] {
            Need(dev);
            if (!d.devices().exists(*dev))
                throw DriverError(VIRELM_E_NO_DEVICE, "Устройство " + std::to_string(*dev) + " не найдено");
            slot = d.devices().device(*dev).slot;
        });
    });
    return slot;
}

int32_t ReleaseDeviceInstance(uint8_t* dev) {
    return Guard(
        [&](SimDriver& d) { return d.call("ReleaseDeviceInstance", dev, "", "", [&] { d.release(dev); }); });
}

int32_t FPGALoad(uint8_t* dev, const char* fpgaName, const char* path) {
    return Guard([&](SimDriver& d) {
        // The argument text is built before Need runs, so a null name or path is still logged as
        // "(null)".
        return d.call("FPGALoad", dev, Quoted(fpgaName) + " " + Quoted(path), Text(fpgaName), [&] {
            Need(fpgaName);
            Need(path);
            d.board(dev).loadFpga(fpgaName, path);
        });
    });
}

int32_t RAMLoad(uint8_t* dev, const char* path) {
    return Guard([&](SimDriver& d) {
        return d.call("RAMLoad", dev, Quoted(path), Text(path), [&] {
            Need(path);
            d.board(dev).loadRam(path);
        });
    });
}

int32_t ADCLoadMulti(uint8_t* dev) {
    return Guard(
        [&](SimDriver& d) { return d.call("ADCLoadMulti", dev, "", "", [&] { d.board(dev).loadAdc(); }); });
}

int32_t GetLConvertorType(uint8_t* dev, uint8_t* type) {
    return Guard([&](SimDriver& d) {
        return d.call("GetLConvertorType", dev, "", "", [&] {
            Need(type);
            *type = d.board(dev).converterType();
        });
    });
}

int32_t SetCarrierMulti(uint8_t* dev, double* hz) {
    return Guard([&](SimDriver& d) {
        // The log text is built outside the body, so it must test hz for null itself before Need
        // sees it.
        std::string args = hz ? std::to_string(*hz) : std::string("(null)");
        return d.call("SetCarrierMulti", dev, args, "", [&] {
            Need(hz);
            // NaN, infinities and negative frequencies are rejected; zero passes.
            if (!std::isfinite(*hz) || *hz < 0)
                throw DriverError(VIRELM_E_ARGUMENT, "Неверная частота конвертора: " + std::to_string(*hz));
            d.board(dev).tuneConverter(*hz);
        });
    });
}

int32_t GetModuleSerialNumber(uint8_t* dev, char* text16) {
    return IdentityText("GetModuleSerialNumber", dev, text16, &SimConfig::serial, false);
}

int32_t GetModuleVersion(uint8_t* dev, char* text16) {
    return IdentityText("GetModuleVersion", dev, text16, &SimConfig::moduleVersion, false);
}

int32_t GetLConvertorSerialNumber(uint8_t* dev, char* text16) {
    return IdentityText("GetLConvertorSerialNumber", dev, text16, &SimConfig::lcSerial, true);
}

int32_t GetLConvertorVersion(uint8_t* dev, char* text16) {
    return IdentityText("GetLConvertorVersion", dev, text16, &SimConfig::lcVersion, true);
}

int32_t GetFPGATemperature(uint8_t* dev, float* celsius) {
    return Guard([&](SimDriver& d) {
        return d.call("GetFPGATemperature", dev, "", "", [&] {
            Need(celsius);
            *celsius = d.board(dev).temperature();
        });
    });
}

int32_t MasterGetBuffers(uint8_t* dev, TMapMemData* table) {
    return Guard([&](SimDriver& d) {
        return d.call("MasterGetBuffers", dev, "", "", [&] {
            Need(table);
            d.board(dev).getBuffers(*table);
        });
    });
}

int32_t MasterLoad(uint8_t* dev, TMapMemData* table) {
    return Guard([&](SimDriver& d) {
        return d.call("MasterLoad", dev, "", "", [&] {
            Need(table);
            d.board(dev).load(*table);
        });
    });
}

int32_t MasterStart(uint8_t* dev, uint32_t* mode) {
    return Guard([&](SimDriver& d) {
        return d.call("MasterStart", dev, mode ? Hex(*mode) : std::string("(null)"), "", [&] {
            Need(mode);
            d.board(dev).start(*mode);
        });
    });
}

int32_t MasterStop(uint8_t* dev) {
    return Guard(
        [&](SimDriver& d) { return d.call("MasterStop", dev, "", "", [&] { d.board(dev).stop(); }); });
}

int32_t _devoutp(uint8_t* dev, TRegPair* pair) {
    return Guard([&](SimDriver& d) {
        // The address is logged as the register index: byte address 0x40 appears as "$10".
        std::string args = pair ? Hex(pair->Address / 4) + " " + Hex(pair->Value) : std::string("(null)");
        return d.call("_devoutp", dev, args, "", [&] {
            Need(pair);
            d.board(dev).write(pair->Address, pair->Value);
            // logWrite runs only after the board write has returned.
            d.logWrite(*dev, pair->Address / 4, pair->Value);
        });
    });
}

int32_t _devinp(uint8_t* dev, TRegPair* pair) {
    return Guard([&](SimDriver& d) {
        std::string args = pair ? Hex(pair->Address / 4) : std::string("(null)");
        return d.call("_devinp", dev, args, "", [&] {
            Need(pair);
            std::uint32_t v = d.board(dev).read(pair->Address);
            // The caller gets the board's value as passed through scripted for that register
            // index, not the raw read.
            pair->Value = d.scripted(pair->Address / 4, v);
        });
    });
}

const char* GetErrorMessage(void) {
    // Does not use Guard, so it has its own try and returns "" on any failure.
    try {
        return SimDriver::LastErrorText();
    } catch (...) {
        return "";
    }
}

} // extern "C"
