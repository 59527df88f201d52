// Rules for values that come from outside the program (command line, entry field,
// configuration file), so that an odd value is refused or bounded rather than turned
// into a wrong file name, an endless loop or a forged log line.
#pragma once
#include <string>

// The three readers of decimal numbers from outside, side by side; each keeps the rule of
// the place it reads for, so they differ on purpose:
// - ReadDecimal: as C's atoi reads (leading white space and a sign accepted, stops at the
//   first non-digit, 0 without digits), saturating instead of overflowing. For numbers
//   another program wrote: the chart ID's digits from the scanner library, the command
//   line's SN value (through SerialNoFromOption).
int ReadDecimal(const std::string& text);
// - ReadOptionNumber: ReadDecimal of the first `limit` characters of `value` only. For the
//   command line's M, LV and PRT values, of which only three characters count ("/M=0002"
//   is 0).
int ReadOptionNumber(const char* value, size_t limit);
// - ParseSerialNo: strict, for the serial number field the engineer types: a signed
//   decimal number with blanks (space, tab) around it allowed; empty text, anything else
//   or a number outside 1..99999999 reads as 0, so that a typing slip is refused rather
//   than taken for another serial number.
int ParseSerialNo(const std::string& text);

// Serial numbers are 1 to 99999999: eight digits at most, never 0 or negative.
const int kMinSerialNo = 1;
const int kMaxSerialNo = 99999999;
bool IsSerialNoInRange(int serialNo);
// Serial number of the command line's SN value: read like atoi without overflowing;
// anything outside the range counts as not given (0).
int SerialNoFromOption(const std::string& value);

// A machine type name becomes the first part of the table file's name, so it must be a
// name, not a path: none of \ / : * ? " < > | and no control character (CR and LF
// included). The trail byte of a double-byte character (code page `codePage`) is part
// of its character, not a separator. The empty name is not usable either.
bool IsUsableMachineTypeName(const std::string& name, unsigned codePage = 0);

// Copies at most size-1 bytes of `src` into `dest`, zero-terminated, never ending in the
// lead byte of a double-byte character whose trail byte was cut off.
void CopyTruncatedChars(char* dest, size_t size, const char* src, unsigned codePage = 0);

// `text` for a log line: control characters written as \xHH, so a value cannot start a
// line of its own.
std::string LogSafeText(const std::string& text);

// Most entries read from a list section the settings page fills (SCANNER, WIDTH,
// PRT_MODE); a larger NUM reads only these. The supported list (SUPPORT_PRT) has no
// bound: its lookup ends at the first entry it cannot use.
const int kMaxListEntries = 100;
// Number of entries to read for a list's NUM: NUM itself up to the bound.
int BoundedListCount(int num);
// Key of entry `index` in a list section: "%02d" ("00", "01", ... "99", "100").
std::string ListKey(int index);
