// PROCESSOR_VERSIONS: a hot loop compiled once for each x86-64 level and chosen when the program
// loads (an ifunc), so that one binary runs on any x86-64 and still moves 32 bytes a step where
// the processor can. A build for its own processor (INTRO_NATIVE) or for another architecture
// has one version: there the compiler's own choice is the best one.
#pragma once

#if defined(__x86_64__) && !defined(INTRO_NATIVE) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define PROCESSOR_VERSIONS __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
#endif

#ifndef PROCESSOR_VERSIONS
#define PROCESSOR_VERSIONS
#endif
