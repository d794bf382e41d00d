#pragma once

#include <functional>
#include <vector>

// Runs a list of jobs a few at a time: the calling thread works through the
// list, and up to `width - 1` tasks on the application's executor join in.
// Returns when every job has ended. The calling thread never waits for a
// helper that has not started (a busy executor only makes the run narrower),
// and a helper that starts late finds nothing left and ends, so jobs may use
// whatever the caller holds. Helpers stop with the calling task's owner.
//
// Threads: any. On the main thread the wait keeps the main queue turning,
// so jobs may hand work to the main thread; it runs a job itself only while
// no helper does.
namespace WorkShare {

void run(std::vector<std::function<void()>> jobs, int width);

} // namespace WorkShare
