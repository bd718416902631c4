#pragma once

// One value of the settings store, as script code would see it: undefined,
// null, a Boolean, a number, a text or an object holding named values. An
// object is shared by the copies of its value, as a script reference is.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace coreplayer {

struct SettingObject;

struct SettingValue {
    enum Kind : int32_t { kUndefined, kNull, kBoolean, kNumber, kText, kObject };

    static SettingValue undefined() { return {}; }
    static SettingValue null();
    static SettingValue of(bool value);
    static SettingValue of(double value);
    static SettingValue of(std::string value);
    static SettingValue of(const char* value) { return of(std::string(value)); }
    static SettingValue newObject();

    // The script conversions: text, 32-bit integer and truth value.
    std::string toText() const;
    int32_t toInt() const;
    bool toBool() const;
    double toNumber() const;

    Kind kind = kUndefined;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::shared_ptr<SettingObject> object;
};

struct SettingObject {
    std::map<std::string, SettingValue> values;
};

} // namespace coreplayer
