#pragma once

// What every byte stream shares: its byte order for multi-byte values, the
// encoding its readObject and writeObject use, and the toplevel that raises
// its errors.

#include <cstdint>

namespace razuvez {

class String;
class Toplevel;

class DataIOBase {
public:
    enum class Endian : uint8_t { Big = 0, Little = 1 };
    static constexpr uint8_t kAmf0 = 0;
    static constexpr uint8_t kAmf3 = 3;

    virtual ~DataIOBase() = default;

    virtual Toplevel* streamToplevel() const = 0;

    Endian endian() const { return m_endian; }
    void setEndian(Endian endian) { m_endian = endian; }
    uint8_t objectEncoding() const { return m_objectEncoding; }
    void setObjectEncoding(uint8_t encoding) { m_objectEncoding = encoding; }

    // The script properties of every stream. "bigEndian" or "littleEndian";
    // any other name raises ArgumentError 2008 naming "type", null TypeError
    // 2007 naming "endian".
    String* endianName() const;
    void setEndianByName(String* type);
    // 0 and 3 only: ArgumentError 2008 naming "objectEncoding" otherwise.
    void setObjectEncodingChecked(uint32_t encoding);

protected:
    // The machine order is little-endian.
    bool needsByteSwap() const { return m_endian == Endian::Big; }

private:
    Endian m_endian = Endian::Big;
    uint8_t m_objectEncoding = kAmf3;
};

} // namespace razuvez
