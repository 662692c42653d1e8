// Decimal to double by exact integer arithmetic. The WebAssembly toolchain's libc++ has no
// from_chars for floating point, and its libc's strtod works in 128-bit long double, emulated in
// software: 10 kB of the page. Both builds convert here, so they take the same texts to the same
// values. The numbers are a person's typing, so plain arbitrary-precision integers, shifted and
// compared bit by bit, are fast enough.
#include "host/command_line/decimal_number.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace host::command_line {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t keptDigits = 800;

// A natural number, 32 bits a word, the lowest first, no high zero words.
using Natural = std::vector<uint32_t>;

void MultiplyAdd(Natural& n, uint32_t factor, uint32_t addend) {
  uint64_t carry = addend;
  for (uint32_t& word : n) {
    const uint64_t product = uint64_t{word} * factor + carry;
    word = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) n.push_back(static_cast<uint32_t>(carry));
}

std::size_t BitLength(const Natural& n) {
  return n.empty() ? 0 : n.size() * 32 - static_cast<std::size_t>(std::countl_zero(n.back()));
}

Natural ShiftedLeft(const Natural& n, std::size_t bits) {
  if (n.empty()) return n;
  Natural shifted(bits / 32, 0);
  const auto within = static_cast<unsigned>(bits % 32);
  uint32_t carry = 0;
  for (const uint32_t word : n) {
    shifted.push_back(word << within | carry);
    carry = within == 0 ? 0 : word >> (32 - within);
  }
  if (carry != 0) shifted.push_back(carry);
  return shifted;
}

bool Less(const Natural& a, const Natural& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

// a -= b, for b <= a.
void Subtract(Natural& a, const Natural& b) {
  uint64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const uint64_t taken = (i < b.size() ? b[i] : 0) + borrow;
    borrow = a[i] < taken ? 1 : 0;
    a[i] = static_cast<uint32_t>(a[i] + (borrow << 32) - taken);
  }
  while (!a.empty() && a.back() == 0) a.pop_back();
}

// The double nearest to numerator / denominator, both above zero.
double NearestQuotient(Natural numerator, Natural denominator) {
  // The quotient floor(value * 2^scale) has 54 or 55 bits, the value lying within a factor of 2
  // either side of 2^magnitude: one bit at least below the 53 kept, and what is left over beyond.
  const long magnitude = static_cast<long>(BitLength(numerator)) - static_cast<long>(BitLength(denominator));
  const long scale = 54 - magnitude;
  if (scale >= 0) numerator = ShiftedLeft(numerator, static_cast<std::size_t>(scale));
  else denominator = ShiftedLeft(denominator, static_cast<std::size_t>(-scale));
  uint64_t quotient = 0;
  for (int bit = 54; bit >= 0; --bit) {
    const Natural part = ShiftedLeft(denominator, static_cast<std::size_t>(bit));
    if (!Less(numerator, part)) {
      Subtract(numerator, part);
      quotient |= uint64_t{1} << bit;
    }
  }
  const bool inexact = !numerator.empty();
  // The lowest bit kept weighs 2^lowest: 53 significant bits, fewer below the normal range.
  const long exponent = static_cast<long>(std::bit_width(quotient)) - 1 - scale;
  const long lowest = std::max(exponent - 52, -1074L);
  const long dropped = lowest + scale;
  if (dropped >= 64) return 0;
  const uint64_t kept = quotient >> dropped;
  const uint64_t rest = quotient & ((uint64_t{1} << dropped) - 1);
  const uint64_t half = uint64_t{1} << (dropped - 1);
  const bool up = rest > half || (rest == half && (inexact || (kept & 1) != 0));
  return std::ldexp(static_cast<double>(kept + (up ? 1 : 0)), static_cast<int>(lowest));
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  Natural digits;
  long exponent = 0;  // the value is digits * 10^exponent
  std::size_t digitCount = 0, significant = 0;
  bool droppedNonZero = false;
  // False for a digit past the kept ones, which only says whether the rest is zero: a halfway
  // point between two doubles has at most 767 significant digits, so which side of it the value
  // lies is known from the kept digits and whether anything follows them.
  auto take = [&](char c) {
    ++digitCount;
    if (c == '0' && digits.empty()) return true;
    if (significant == keptDigits) {
      droppedNonZero = droppedNonZero || c != '0';
      return false;
    }
    MultiplyAdd(digits, 10, static_cast<uint32_t>(c - '0'));
    ++significant;
    return true;
  };
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    if (!take(text[at])) ++exponent;
  }
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && IsDigit(text[at]); ++at) {
      if (take(text[at])) --exponent;
    }
  }
  if (digitCount == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool exponentNegative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    long written = 0;
    std::size_t exponentDigits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at, ++exponentDigits) {
      written = std::min(written * 10 + (text[at] - '0'), 100'000'000L);  // far past either end
    }
    if (exponentDigits == 0) return std::nullopt;
    exponent += exponentNegative ? -written : written;
  }
  if (at != text.size()) return std::nullopt;

  const double sign = negative ? -1.0 : 1.0;
  if (digits.empty()) return sign * 0.0;
  if (droppedNonZero) MultiplyAdd(digits, 10, 1), ++significant, --exponent;  // between the kept and the next
  // 10^(decimals - 1) <= value < 10^decimals: past the double's range either way, the result is
  // known without the arithmetic (the largest double is below 10^309, half the smallest above
  // 10^-325).
  const long decimals = static_cast<long>(significant) + exponent;
  if (decimals > 309) return sign * std::numeric_limits<double>::infinity();
  if (decimals < -324) return sign * 0.0;
  Natural numerator = std::move(digits), denominator{1};
  for (long i = 0; i < exponent; ++i) MultiplyAdd(numerator, 10, 0);
  for (long i = 0; i > exponent; --i) MultiplyAdd(denominator, 10, 0);
  return sign * NearestQuotient(std::move(numerator), std::move(denominator));
}

}  // namespace host::command_line
