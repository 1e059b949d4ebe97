#pragma once
// Checking the answers of an onboarding run. Answers to questions that are
// not shown (unknown ids, or a `requires` condition that does not hold) are
// dropped; a shown question's answer of the wrong kind or out of range is a
// field error "answers/<id>".

#include <boost/json.hpp>
#include <string_view>

#include "areas/onboarding/questionnaire.h"

namespace qv::onboarding {

// Whether a `requires` condition holds for these answers.
bool condition_holds(std::string_view condition, const boost::json::object& answers);

// The checked answers, keeping only shown questions' values; throws the
// field errors. `body` must hold an `answers` object.
boost::json::object checked_answers(const boost::json::object& body);

}  // namespace qv::onboarding
