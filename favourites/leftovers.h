// Which files in the favourites folder a save cut short left behind, and what becomes of them.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kivo {

// What a file in the favourites folder is to the favourite writer.
enum class Leftover {
  None,   // anyone's file but a save's temporary: it stays
  Cut,    // a temporary cut before it held the whole favourite: nothing in it can be used
  Whole,  // a temporary that holds the whole favourite, cut just before it took its name
};

// What the file of this name and these bytes is. A save's temporary is named after the
// favourite it was to become ("News.url" gives "News.url.Ab3xY9": six letters or digits) and
// holds the start, or the whole, of the program's own form of a favourite; a name of that
// form holding anything else is someone's file.
Leftover LeftoverOf(std::string_view name, std::string_view bytes);

// The favourite a save's temporary of this name was to become: its name less the suffix.
std::string FavouriteOfLeftover(std::string_view name);

// What the saves cut short left in `folder`: a cut temporary is removed; a whole one takes
// the name it was to have where no favourite has it yet, and goes to the desktop's Trash where
// one has. A temporary changed less than a minute before `now` may be another running start's
// save under way, and stays. Nothing is said: there is nothing the user could do.
void ClearFavouriteLeftovers(const std::string& folder, std::chrono::system_clock::time_point now);

}  // namespace kivo
