#pragma once

#include "app/prompter.h"
#include "cli/context.h"
#include "corrections/action_outcome.h"
#include "corrections/correction_store.h"

namespace leitkern::cli {

// Turns the outcome of a correction action into output and an exit status: the correction
// id on success (after the cleanup the window's refresh would run), the question the window
// would have asked when --yes was missing, the message of a refusal or failure otherwise.
int report_action(Context& ctx, const FixedPrompter& prompter, const ActionOutcome& outcome,
                  const CorrectionStore& store);

}  // namespace leitkern::cli
