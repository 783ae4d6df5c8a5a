// The looks a picture test draws its screens in: each screen size with each colour scheme, one
// after the other, each under a trace that names it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <type_traits>

namespace hostce::test {

struct ScreenSize {
    int width, height;
};

// A scheme as a trace names it: its number, or the name of a scheme that carries one.
template <class Scheme>
std::string SchemeName(const Scheme& scheme) {
    if constexpr (std::is_arithmetic_v<Scheme>)
        return std::to_string(scheme);
    else
        return scheme.name;
}

// Size by size: atSize(width, height) first, then look(width, height, scheme) for each scheme in
// turn. A fatal failure ends the loop, as it would end a loop written in the test.
template <class Scheme, class AtSize, class Look>
void ForEachLook(std::initializer_list<ScreenSize> sizes, std::initializer_list<Scheme> schemes, AtSize atSize,
                 Look look) {
    for (const ScreenSize& size : sizes) {
        atSize(size.width, size.height);
        if (testing::Test::HasFatalFailure()) return;
        for (const Scheme& scheme : schemes) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " scheme " << SchemeName(scheme));
            look(size.width, size.height, scheme);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

// The same with nothing to do at each size.
template <class Scheme, class Look>
void ForEachLook(std::initializer_list<ScreenSize> sizes, std::initializer_list<Scheme> schemes, Look look) {
    ForEachLook(
        sizes, schemes, [](int, int) {}, look);
}

}  // namespace hostce::test
