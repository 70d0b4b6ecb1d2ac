/* SPDX-License-Identifier: MIT */
/* The floor of `mirador3d-render --format lines` as a whole process: a C
 * program that writes the same bytes (the start-up house's 15 lines, in the
 * renderer's "N X0 Y0 X1 Y1" form) with one write. */
#include <stdio.h>
#include <unistd.h>

static const int lines[15][4] = {
    {228, 225, 306, 256}, {306, 256, 306, 194}, {306, 194, 263, 150}, {263, 150, 228, 175},
    {228, 175, 228, 225}, {228, 225, 119, 279}, {306, 256, 200, 350}, {306, 194, 200, 250},
    {263, 150, 153, 175}, {228, 175, 119, 207}, {119, 279, 200, 350}, {200, 350, 200, 250},
    {200, 250, 153, 175}, {153, 175, 119, 207}, {119, 207, 119, 279},
};

int main(void)
{
    char text[1024];
    int length = 0;
    for (int i = 0; i < 15; ++i) {
        length += snprintf(text + length, sizeof text - (size_t)length, "%d %d %d %d %d\n", i + 1, lines[i][0],
                           lines[i][1], lines[i][2], lines[i][3]);
    }
    return write(STDOUT_FILENO, text, (size_t)length) == length ? 0 : 1;
}
