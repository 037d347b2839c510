/*
 * Reads the device number from the first command-line argument and reports a non-numeric or
 * out-of-range value as an error.
 */
#include "CmdLine.h"

#include "platform/NumberText.h"

TCmdLine ParseCmdLine(const std::vector<std::string>& args) {
    TCmdLine result;
    // With no arguments the result keeps its default values.
    if (args.empty())
        return result;
    const std::optional<int32_t> value = platform::ParseInt(args.front());
    if (!value) {
        result.Valid = false;
        result.Error = "Cmd line param must be numerical!";
    } else if (*value < -1 || *value > 10) {
        result.Valid = false;
        result.Error = "Cmd line param must be in range 0 to 10!";
    } else {
        // An accepted -1 becomes 255 in the uint8_t.
        result.DeviceNum = static_cast<std::uint8_t>(*value);
    }
    return result;
}
