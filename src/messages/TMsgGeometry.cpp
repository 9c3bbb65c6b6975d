/*
 * Integer scaling with a 64-bit intermediate product, which two int factors cannot overflow.
 */
#include "messages/TMsgGeometry.h"

#include <cstdint>

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    std::int64_t product = std::int64_t{number} * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    if (product < 0)
        product = -product;
    std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
    // Doubling both sides keeps the half exact for odd divisors: 70 / 4 becomes (140 + 4) / 8 =
    // 18.
    const std::int64_t quotient = (product * 2 + divisor) / (divisor * 2);
    return static_cast<int>(negative ? -quotient : quotient);
}
