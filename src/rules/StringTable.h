#pragma once

#include <string>

// The numbered table of user-visible texts (900 to 6052, and from 7000 the
// texts this program adds).
// LoadStr gives the UTF-8 text, LoadStrGbk the same text in GBK; both give an
// empty text for a number the table does not hold. The returned references
// stay valid for the life of the process.
const char* LoadStr(int id);
const std::string& LoadStrGbk(int id);
