// SPDX-License-Identifier: MIT
// mirador3d-render-completion: writes the renderer's bash completion, made
// from its option table, to standard output (packaging/ keeps the result).
#include <cstdio>
#include <string>

#include "render/options.h"

int main()
{
    const std::string script = mirador::render::bash_completion_script();
    return std::fwrite(script.data(), 1, script.size(), stdout) == script.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
