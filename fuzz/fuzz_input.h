// Reads a fuzz input as a sequence of choices. Past the end every choice is
// 0, so a short input is still a valid case (its choices all the smallest).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return used_ < size_ ? data_[used_++] : 0; }

    // Little-endian, from as many bytes as are left.
    template <class Unsigned>
    Unsigned number()
    {
        Unsigned value = 0;
        for (std::size_t i = 0; i < sizeof(Unsigned); ++i) value |= static_cast<Unsigned>(byte()) << (8 * i);
        return value;
    }

    // 0 to limit - 1, from as few bytes as that range needs; limit must not
    // be 0.
    std::uint64_t below(std::uint64_t limit)
    {
        std::uint64_t value = 0;
        for (std::uint64_t range = limit - 1, shift = 0; range != 0; range >>= 8, shift += 8) {
            value |= std::uint64_t{byte()} << shift;
        }
        return value % limit;
    }
    std::uint8_t byte_below(std::uint8_t limit) { return static_cast<std::uint8_t>(byte() % limit); }
    bool flag() { return (byte() & 1) != 0; }

    // The next `bytes` bytes (fewer at the end) as a reader of their own:
    // choices read from it keep their place in the input whatever the
    // choices before them read.
    FuzzInput take(std::size_t bytes)
    {
        const std::size_t taken = used_ < size_ ? std::min(bytes, size_ - used_) : 0;
        const FuzzInput part(data_ + used_, taken);
        used_ += taken;
        return part;
    }

    // Everything not read yet.
    std::string_view rest()
    {
        const std::string_view text(reinterpret_cast<const char *>(data_) + used_, size_ - used_);
        used_ = size_;
        return text;
    }

    // The next piece of text up to a zero byte (dropped) or the end.
    std::string text_piece()
    {
        std::string piece;
        while (used_ < size_ && data_[used_] != 0) piece.push_back(static_cast<char>(data_[used_++]));
        if (used_ < size_) ++used_;
        return piece;
    }

    bool exhausted() const { return used_ >= size_; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t used_ = 0;
};
