/*
 * Runs a show's checks on its blob, each turning a found problem into a false return and one
 * message with the show's name in front.
 */
#include "project/show_trial.h"

#include "project/fail_with.h"
#include "project/loader.h"
#include "project/page_rests.h"

bool trialLoadShow(std::span<const uint8_t> blob, const std::string& name, std::string* error)
{
    std::string why;
    return checkProjectBlob(blob, &why) || failWith(error, name + ": " + why);
}

bool showPagesRest(std::span<const uint8_t> blob, const std::string& name, std::string* error)
{
    const std::string problem = pageRestProblem(blob);
    return problem.empty() || failWith(error, name + ": " + problem);
}
