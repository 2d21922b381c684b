#pragma once
#include <string_view>

// The caption each field bears in the window's form, less its colon (the name
// field's for kNameField): what a refusal calls the field on either front end.
std::string_view FieldCaption(int field);
