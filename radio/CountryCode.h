#pragma once
// A country of the reference list: its name, the code stations carry, and whether any station uses it.

#include "radio/NamedCode.h"

class CCountryCode : public CNamedCode {};

class CCountryCodeArray : public CNamedCodeArray<CCountryCode> {};
