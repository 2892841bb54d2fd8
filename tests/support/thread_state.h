// Waiting for a thread of this process to block, instead of for a time: a
// signal meant to land during a wait is sent once the waiter sleeps.
#pragma once

#include <sys/types.h>

namespace pmdc::testing {

// The calling thread's kernel id, to hand to another thread.
pid_t current_thread_id();

// True once the thread sleeps in the kernel (a blocking system call);
// false after one generous bound.
bool wait_until_sleeping(pid_t thread_id);

}  // namespace pmdc::testing
