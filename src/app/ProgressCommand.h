#pragma once
// `shiftbot progress ...`: lets a person read and edit the progress store.
//   dump                     every key as one JSON object, keys sorted
//   get KEY                  the value of KEY
//   set KEY int|float VALUE  stores VALUE under KEY
//   reset --yes              deletes every key
// Each takes --store PATH anywhere. Exit status: 0 done, 1 failed (missing key, store not
// usable; set and reset while a game runs on the store), 2 usage error or bad input, such as a
// value of the wrong type for a key the game reads (the store is then left untouched).
// dump and get read a store that cannot be written, and work while a game runs.
#include <ostream>
#include <string>
#include <vector>

// args are the words after "progress".
int runProgressCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
