#pragma once

// What the player says about itself and its device to script: named values
// of four kinds in the order they were first set, the player's own first,
// then the platform's (its component factory's), which may replace them in
// place. Built for each question, so a setting's value is read when it is
// asked.

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

class CorePlayer;
class PlatformGlobals;

class PlayerCapabilities {
public:
    // The runtime's version as content reads it: the capabilities'
    // "version" and the older engine's $version of each level's movie.
    static constexpr const char* kVersionText = "IOS 27,0,0,129";

    struct Value {
        enum class Kind { Text, Number, Boolean, Texts };
        Kind kind = Kind::Text;
        std::string text;
        double number = 0;
        bool flag = false;
        std::vector<std::string> texts;
    };

    // The values every player answers, whatever its platform, in the order
    // the older engine's capabilities object receives them.
    static PlayerCapabilities playerValues(const PlatformGlobals& globals);
    // The player's values with its platform's over them.
    static PlayerCapabilities of(CorePlayer& player);

    void setText(const char* name, const std::string& text);
    void setNumber(const char* name, double number);
    void setBoolean(const char* name, bool on);
    void setTexts(const char* name, const std::vector<std::string>& texts);

    // Null for a name nobody set.
    const Value* find(const char* name) const;
    // Names and values in the order the names were first set.
    const std::vector<std::pair<std::string, Value>>& entries() const { return m_values; }

private:
    Value& valueNamed(const char* name, Value::Kind kind);

    std::vector<std::pair<std::string, Value>> m_values;
};

} // namespace coreplayer
