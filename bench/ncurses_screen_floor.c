/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The floor the console's start-up is held against: the least a C program does to draw a
 * full screen through ncursesw on the terminal it starts on (the locale, the terminal's
 * description, colour pairs, every cell written, a clock and a status line last), after
 * which it waits to be told to end. */
#include <curses.h>
#include <locale.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t ended;

static void end(int signal) {
  (void)signal;
  ended = 1;
}

int main(void) {
  setlocale(LC_ALL, "");
  signal(SIGTERM, end);
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  init_pair(2, COLOR_BLACK, COLOR_WHITE);
  attron(COLOR_PAIR(1));
  for (int y = 0; y < LINES - 1; ++y) {
    for (int x = 0; x < COLS; ++x) mvaddch(y, x, (chtype)('A' + (x + y) % 26));
  }
  char clock[9];
  const time_t now = time(NULL);
  struct tm local;
  localtime_r(&now, &local);
  strftime(clock, sizeof clock, "%H:%M:%S", &local);
  attron(COLOR_PAIR(2));
  mvaddstr(0, COLS - 9, clock);
  move(LINES - 1, 0);
  for (int x = 0; x < COLS; ++x) addch(' ');
  mvaddstr(LINES - 1, 1, "Alt-X Exit");
  refresh();
  while (!ended) pause();
  endwin();
  return 0;
}
