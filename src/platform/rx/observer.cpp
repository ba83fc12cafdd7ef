/*
 * Turns a stored exception into text by rethrowing it, and logs stream errors that no handler
 * took.
 */
#include "platform/rx/observer.h"

#include <string>

#include "platform/core/log.h"

namespace Engine::Rx {

std::string DescribeError(const std::exception_ptr& error) {
  // Must come first, since rethrowing a null exception_ptr is undefined behaviour.
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

void ReportUnhandledError(const std::exception_ptr& error) {
  Diagnostics::Error("a reactive stream failed and its subscriber has no error handler: " + DescribeError(error) +
                     "; the subscription has ended");
}

}  // namespace Engine::Rx
