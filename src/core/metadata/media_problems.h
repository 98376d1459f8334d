#pragma once
// The media writers' problems worded for the user.
#include "metadata/media_problem.h"

namespace MediaProblems {

QString worded(const MediaProblem& problem, bool zh);

}  // namespace MediaProblems
