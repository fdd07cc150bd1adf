#include "PDFUtils.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace quillan {

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date (the era-based count: March is
// the first month of a computational year so that leap days fall at its end).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int DigitValue(char character)
{
    return character >= '0' && character <= '9' ? character - '0' : 0;
}

// The number spelt by count characters from start; a character that is not a digit counts
// as 0. When fewer than count characters remain the component is absent.
int ReadComponent(const std::string& text, size_t start, size_t count, int absent)
{
    if (start + count > text.size())
        return absent;
    int value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value * 10 + DigitValue(text[start + i]);
    return value;
}

// 30 December 1899, the origin of the count, in days since 1 January 1970.
constexpr int64_t DateOrigin = -25569;

} // namespace

// A date string "D:YYYYMMDDHHmmSSOHH'mm'" as days from 30 December 1899 with the time of day
// as the fraction of the day (added to the day count, also before the origin). Everything
// from the first 'D' is used; every component after the year is optional.
double TPDFUtils::ConvertToDate(std::string_view text)
{
    const size_t start = text.find('D');
    if (start == std::string_view::npos)
        return PDFInvalidDate;
    std::string_view rest = text.substr(start);
    if (rest.starts_with("D:"))
        rest.remove_prefix(2);

    std::string digits;
    digits.reserve(rest.size());
    for (char character : rest)
        if (character != '"' && character != '\'')
            digits += character;
    if (digits.size() < 4)
        return PDFInvalidDate;

    // The time zone (O is '+', '-' or 'Z') is ignored. It ends the components: otherwise an
    // offset written right after the hour or minute would be read as minutes or seconds.
    const size_t zone = digits.find_first_of("+-Z", 4);
    if (zone != std::string::npos)
        digits.resize(zone);

    const int year = ReadComponent(digits, 0, 4, 0);
    const int month = ReadComponent(digits, 4, 2, 1);
    const int day = ReadComponent(digits, 6, 2, 1);
    const int hour = ReadComponent(digits, 8, 2, 0);
    const int minute = ReadComponent(digits, 10, 2, 0);
    const int second = ReadComponent(digits, 12, 2, 0);

    // There is no year 0; dates and times that do not exist are invalid.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return PDFInvalidDate;
    if (hour > 23 || minute > 59 || second > 59)
        return PDFInvalidDate;

    const double days = double(DaysFromCivil(year, month, day) - DateOrigin);
    return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

std::optional<int> TPDFUtils::ConvertToDateOffset(std::string_view text)
{
    const size_t start = text.find('D');
    if (start == std::string_view::npos || ConvertToDate(text) == PDFInvalidDate)
        return std::nullopt;
    std::string_view rest = text.substr(start);
    if (rest.starts_with("D:"))
        rest.remove_prefix(2);
    std::string digits;
    for (char character : rest)
        if (character != '"' && character != '\'')
            digits += character;
    const size_t zone = digits.find_first_of("+-Z", 4);
    if (zone == std::string::npos)
        return std::nullopt;
    if (digits[zone] == 'Z')
        return 0;
    // HH and, optionally, mm: digits only, within a day.
    const std::string_view offset = std::string_view(digits).substr(zone + 1);
    if ((offset.size() != 2 && offset.size() != 4) || offset.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int hours = ReadComponent(digits, zone + 1, 2, 0);
    const int minutes = ReadComponent(digits, zone + 3, 2, 0);
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const int total = hours * 60 + minutes;
    return digits[zone] == '-' ? -total : total;
}

std::string TPDFUtils::DateToISO8601(double date, std::optional<int> offsetMinutes)
{
    if (date == PDFInvalidDate || !std::isfinite(date) || std::fabs(date) > 1e8)
        return {};
    // Days counted from 30 December 1899 with the time of day as the fraction.
    int64_t seconds = static_cast<int64_t>(std::llround(date * 86400.0));
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t secondOfDay = seconds - days * 86400;
    int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days + DaysFromCivil(1899, 12, 30), year, month, day);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(year), month, day,
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60));
    std::string result = text;
    if (offsetMinutes && std::abs(*offsetMinutes) < 24 * 60) {
        const int magnitude = std::abs(*offsetMinutes);
        std::snprintf(text, sizeof text, "%c%02d:%02d", *offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
        result += text;
    }
    return result;
}

} // namespace quillan
