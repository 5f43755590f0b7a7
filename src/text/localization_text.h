/*
 * Keeps fixed texts as Russian/English pairs and turns a language number into one of the two.
 * Every lookup here ends in TextPair::In, so the rule for unknown language numbers lives in one
 * place. ResultLabel reads resultwords, which copies some of the named pairs by position, so
 * rewording such a pair also rewords a result. The table chatphrases serves two directions:
 * index100 lists it for picking, while GetTranslate searches it to recognise a message, so both
 * position and spelling matter. The constexpr functions hand out views or references to constant
 * data, whereas GetTranslate and index42 return strings of their own.
 */
#pragma once
// The texts that code produces, as Russian/English pairs (language 0 Russian, 1 English). Texts
// fixed in the layout carry their own pairs (LocalizationController, LocalizationDrop). A text is
// resolved in the language current when it is produced, so a panel already on screen keeps its
// language.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace durak {

// The pair only points at its texts and does not own them. The constants below are built from
// string literals, which live as long as the program, so their views can be kept freely. A pair
// built from a temporary std::string would be left pointing at freed text. A default pair holds
// two empty views, which ResultLabel uses for values it has no word for.
struct TextPair {
  // Russian comes first in the braces, as the pair is filled by position. Swapping the two texts
  // still compiles, but then each language shows the other's text.
  std::string_view ru;
  std::string_view en;
  // Anything but English reads as Russian, the language a fresh process starts in.
  constexpr std::string_view In(int32_t language) const { return language == 1 ? en : ru; }
  // Compares the characters of both texts, not the addresses of the literals. Two pairs that share
  // the Russian text but differ in English are unequal.
  friend constexpr bool operator==(const TextPair&, const TextPair&) = default;
};

namespace LocalizationText {

// The English index55 begins with the Cyrillic capital Es (U+0421), not a Latin C. That is the
// text the game has always shown; leave it be.
inline constexpr TextPair index1{"Отмена", "Cancel"};
inline constexpr TextPair index2{"Да", "Yes"};
inline constexpr TextPair index12{"Время закончилось", "Time is over"};
inline constexpr TextPair index14{"Есть музыка", "There are music"};
inline constexpr TextPair index15{"Есть звуки", "There are sounds"};
inline constexpr TextPair index16{"Вибро (из настроек устройства)",
                                  "Vibrate (from device settings)"};
inline constexpr TextPair index17{"Такое имя уже было", "This name has already been"};
inline constexpr TextPair index21{"Ожидание игроков...", "Waiting for players..."};
// This pair is also the word for result value 4 in resultwords, so a new wording here shows up in
// ResultLabel too.
inline constexpr TextPair index23{"Игра закончена", "Game over"};
// The result panel's line on an online game's deal, checked against the server's revealed seed.
inline constexpr TextPair fairdealverified{"Честная раздача: подтверждена", "Fair deal: verified"};
// Both outcomes open with the same words, and the capitals carry the difference in either
// language. Keep them when rewording, or the two lines become easy to confuse at a glance.
inline constexpr TextPair fairdealnotverified{"Честная раздача: НЕ подтверждена",
                                              "Fair deal: NOT verified"};
// Result value 5 in resultwords takes its word from here.
inline constexpr TextPair index23_1{"в игре", "in game"};
inline constexpr TextPair index24{"Покинуть игру?", "Leave the game?"};
inline constexpr TextPair index25{"Хотите продолжить игру?", "Do you want to continue the game?"};
inline constexpr TextPair index26{"Продолжить", "Continue"};
inline constexpr TextPair index30{"Лучшие игроки", "Best players"};
inline constexpr TextPair index31{"Авто", "Auto"};
inline constexpr TextPair index32{"Легко", "Easy"};
inline constexpr TextPair index33{"Норма", "Normal"};
inline constexpr TextPair index34{"Трудно", "Hard"};
inline constexpr TextPair index37{"Начать новую", "Start new"};
inline constexpr TextPair index41{
    "Этот игрок уже в игре, если это не Вы, сбросьте пароль",
    "This player is already in the game, if it's not you, reset your password"};
inline constexpr TextPair index43{"Игра покинута", "Game abandoned"};
// One text covers two causes, wrong credentials and an account that exists already, so the player
// cannot tell from it which of them applied.
inline constexpr TextPair index45{
    "Проверьте почту и пароль, или учётная запись уже была зарегистрирована",
    "Check your mail and password, or the account has already been registered"};
// Runs parallel to index48: this one asks for a registration to be confirmed, that one for a
// password reset. They differ by little more than that, so take care which one a caller uses.
inline constexpr TextPair index46{"Подтвердите регистрацию в письме",
                                  "Confirm registration by email"};
inline constexpr TextPair index47{"Введите почту и пароль", "Enter mail and password"};
inline constexpr TextPair index48{"Подтвердите сброс пароля в письме",
                                  "Confirm password reset via email"};
inline constexpr TextPair index49{"Понеслась", "Here we go"};
// Four of the index50 texts go into resultwords, in an order that does not follow their numbers:
// index50 is value 0, index50_4 is value 1, index50_1 is value 3 and index50_3 is value 6.
inline constexpr TextPair index50{"победа", "win"};
inline constexpr TextPair index50_1{"покинул", "left"};
inline constexpr TextPair index50_3{"завершил", "finished"};
inline constexpr TextPair index50_4{"в дураках", "fool"};
// Unlike its neighbours this text is not part of resultwords, so no result value leads to it.
inline constexpr TextPair index50_5{"Ход под дурака", "Move under the durak"};
// Result value 2 in resultwords, between the words for losing and leaving.
inline constexpr TextPair index52{"ничья", "draw"};
inline constexpr TextPair index53{"Лучшие из лучших онлайн", "Best of Top Online"};
inline constexpr TextPair index54{"Сообщение", "Message"};
inline constexpr TextPair index55{"Жалоба...", "Сomplain..."};
inline constexpr TextPair index56{"Добавить в друзья...", "Add friends list..."};
// The capitals are part of the stored text. In returns it as it stands and does no case
// conversion.
inline constexpr TextPair index57{"СТАТИСТИКА", "STATISTICS"};
inline constexpr TextPair index58{"Мы друзья...", "We are friends..."};
inline constexpr TextPair index61{"Это я", "This is me"};
// The amount is written out in words in both languages, so it does not follow any number in the
// code. A different reward needs both texts edited.
inline constexpr TextPair index65{"Для получения одной монеты необходимо посмотреть рекламу",
                                  "To get one coin, you need to watch an ad"};
inline constexpr TextPair index66{"Посмотреть", "Watch ads"};
inline constexpr TextPair index68{"Хотите отправить жалобу на игрока?", "Want to report a player?"};
// The bracketed part is where this question tells the player that saved games go as well. Keep it
// in both languages if the question is shortened.
inline constexpr TextPair index69{"Сбросить словарь до исходного? (Удалятся сохранения игр)",
                                  "Reset dictionary to original? (Game saves will be deleted)"};
inline constexpr TextPair index70{"Словарь сброшен до исходного", "Dictionary reset to original"};
inline constexpr TextPair index76{"Лайк...", "Like..."};
inline constexpr TextPair index86{"Игра занята", "The game is busy"};
inline constexpr TextPair index92{"Игрок", "Player"};
inline constexpr TextPair index93{"Робот", "Robot"};
inline constexpr TextPair index96_2{"Гребу", "Raking"};
inline constexpr TextPair index96_3{"Пас", "Pass"};
inline constexpr TextPair index97_0{"Имя", "Name"};
inline constexpr TextPair index97_1{"Результат", "Result"};
inline constexpr TextPair index97_2{"Счёт выхода", "Exit scores"};
inline constexpr TextPair index97_4{"Общ.опыт", "Total score"};
// The question uses the same two verbs as the answers index98_1 and index98_2. Change a verb in
// the question and in its answer together, in both languages, or the player is asked about one
// thing and offered another.
inline constexpr TextPair index98_0{"Перевести или покрыть?", "Reverce or cover?"};
inline constexpr TextPair index98_1{"Перевести", "Reverce"};
inline constexpr TextPair index98_2{"Покрыть", "Cover"};

// Help pages, one page each.
inline constexpr TextPair index204{
    "Как зарегистрироваться.\n\n- Введите почту(логин)\n\n- Введите любой придуманный пароль.\n\n- "
    "Коснитесь кнопки ЗАРЕГИСТРИРОВАТЬ.\n\n- Дождитесь письма на почту, которая введена в "
    "логин.\n\n- Если письма нет, то проверьте папку спам.\n\n- В письме активируйте аккаунт.\n\n- "
    "Вернитесь в игру и введите почту(логин) и пароль, который вводили при регистрации.\n\n- "
    "Коснитесь кнопки ВОЙТИ",
    "How to register.\n\n- Enter your email (login).\n\n- Enter any password of your choice.\n\n- "
    "Tap the REGISTER button.\n\n- Wait for a letter to the mail that is entered in the "
    "login.\n\n- If there is no letter, please check your spam folder.\n\n- Activate your account "
    "in the email.\n\n- Return to the game and enter the mail (login) and password that you "
    "entered during registration.\n\n- Touch the LOGIN button"};
// Neighbouring literals join into one text, and the single comma after the Russian run is what
// starts the English one. Without that comma everything would land in ru and en would be empty. A
// space at a seam has to be inside one of the two literals, because joining adds none and the
// words would run together.
inline constexpr TextPair index205{
    "Как сбросить пароль.\n\n- Введите зарегистрированную в этой игре почту.\n\n- Введите новый "
    "любой пароль, который будет использоваться в дальнейшем при входе.\n\n- Коснитесь кнопки "
    "СБРОСИТЬ ПАРОЛЬ.\n\n- Дождитесь письма на почту, которая введена в логин.\n\n- Если письма "
    "нет, то проверьте папку спам.\n\n- В письме подтвердите сброс пароля.\n\n- Вернитесь в игру и "
    "введите почту(логин) и пароль, который вводили при сбросе пароля.\n\n- Коснитесь кнопки ВОЙТИ",
    "How to reset your password.\n\n- Enter your registered mail in this game.\n\n- Enter any new "
    "password that will be used later when logging in.\n\n- Tap the RESET PASSWORD button.\n\n- "
    "Wait for a letter to the mail that is entered in the login.\n\n- If there is no letter, "
    "please check your spam folder.\n\n- Confirm password reset via email.\n\n- Return to the game "
    "and enter the mail (login) and password that was entered when resetting the password.\n\n- "
    "Touch the LOGIN button"};
// The layout of the page is carried by the text itself: two line breaks set off each paragraph and
// list item, and a hyphen marks an item. A translation should keep the same breaks so that both
// languages show the same steps.
inline constexpr TextPair index206{
    "Добавить друга, поставить лайк возможно, коснувшись аватара другого зарегистрированного "
    "игрока.\n\nЛичный кабинет (необходим вход).\n\nКоснитесь кнопки ДОМ, откроется личный кабинет "
    "и вы сможете:\n\n- Изменить аватар.\n\n- Изменить имя.\n\n- Добавить или убрать другого "
    "пользователя из списка друзей.",
    "Add a friend, like is possible by touching the avatar of another registered "
    "player.\n\nPersonal account (login required).\n\nTap the HOUSE button, your personal account "
    "will open and you can:\n\n- Change avatar.\n\n- Change name.\n\n- Add or remove another user "
    "from your friends list."};
// The rules are stated with fixed figures, such as 2 to 6 players and 6 cards each at the start.
// They are plain text and do not follow the game settings, so a rule change needs both languages
// edited by hand. The score rule reads as follows: if four players are still taking part when one
// goes out, that player scores 4. Single line breaks separate the rules here, and blank lines
// separate the sections.
inline constexpr TextPair index208{
    "Задача, избавиться от всех карт на руках.\nИграют от 2 до 6 игроков.\nВ начале игры игрокам "
    "раздаётся по 6 карт.\nХодит игрок, у которого наименьшая козырная карта. Если козырных карт "
    "ни у кого не оказалось, то первый ход решается жеребьёвкой.\nСтаршинство карт "
    "...6-7-8-9-10-В-Д-К-Т... .\nСтаршая карта кроет младшую карту.\nКозырная карта кроет любую "
    "другую не козырную карту.\nКозырная карта кроет другую козырную карту старшей картой.\nИгроки "
    "должны подкидывать карты по кругу. Если у подкидывающего подряд игрока есть карты для "
    "подкидывания, то ходит он же. И т.д. по кругу\nЕсли игрок не может перекрыть все подкинутые "
    "ему карты, то он все карты забирает себе. Если игрок кроет все карты, а другие игроки не "
    "могут ему подкинуть, то все разыгранные карты уходят в бито и в игре больше не "
    "участвуют.\nСледующий ходит игрок, который отбился. Если игрок загрёб все карты, то ходит "
    "следующий игрок за ним.\n\nПо мере игры игроки, у которых не осталось карт на руках и нет "
    "добора, выходят из игры со счётом равным количеству игроков участвовавших до выхода игрока. "
    "Счёт прибавляется к общему опыту игрока.\nПоследний игрок с картами на руках, остаётся в "
    "дураках.\nВ этой игре в дурака возможно одарить соперника погонами. Погонами могут быть любые "
    "две некозырные карты с одинаковым рангом, участвовавшие в переводе или подкинуты от одного "
    "игрока. При этом карт, у ходящего игрока, не должно остаться на руках и эти карты должен "
    "забрать игрок в конце игры.\n\nХорошей игры!",
    "Your task is to get rid of all the cards in your hand.\nPlay from 2 to 6 players.\nPlayers "
    "are dealt 6 cards at the start of the game.\nThe player who has the smallest trump card goes. "
    "If no one has trump cards, then the first move is decided by a draw.\nThe seniority of the "
    "cards ...6-7-8-9-10-J-Q-K-A... .\nThe high card covers the low card.\nA trump card covers any "
    "other non-trump card.\nA trump card covers another trump card with a high card.\nPlayers must "
    "toss cards in a circle. If a player who is tossing in a row has cards to toss, then he goes. "
    "Etc. in a circle\nIf a player cannot cover all the cards thrown to him, then he takes all the "
    "cards for himself. If the player covers all the cards, and other players cannot throw him, "
    "then all the played cards go to beatoff and no longer participate in the game.\nThe player "
    "who fought back goes next. If the player has raked all the cards, then the next player after "
    "him goes.\n\nAs the game progresses, players who have no cards left in their hand and no draw "
    "are left with a score equal to the number of players who participated before the player left. "
    "The score is added to the total experience of the player.\nThe last player with cards in hand "
    "is the durak.\nIn this game of the durak, it is possible to give the opponent shoulder "
    "straps. Shoulder straps can be any two non-trump cards with the same rank that participated "
    "in the transfer or were thrown from one player. At the same time, the walking player should "
    "not have any cards left in his hands and these cards must be taken by the player at the end "
    "of the game.\n\nGood game!"};

// ScoreResultat order: win, lose, draw, leftgame, endgame, ingame, outgame.
inline constexpr std::array<TextPair, 7> resultwords = {
    index50, index50_4, index52, index50_1, index23, index23_1, index50_3,
};

// The word for a ScoreResultat value; empty texts for any other value.
constexpr TextPair ResultLabel(int32_t resultat) {
  // The test for a negative value comes first and stops the expression, so a negative number is
  // never converted to size_t, where it would become a huge index. The size is cast so that both
  // sides of the comparison are signed. With seven words the values 0 to 6 are valid: 0 gives
  // "win", 4 gives "Game over", while -1 and 7 give the empty pair. The bound comes from the
  // array, so a longer resultwords needs no change here.
  return resultat >= 0 && resultat < static_cast<int32_t>(resultwords.size())
             ? resultwords[static_cast<size_t>(resultat)]
             : TextPair{};
}
constexpr std::string_view ResultLabel(int32_t resultat, int32_t language) {
  // An unknown result gives an empty view in either language, since both halves of the fallback
  // pair are empty. The view stays valid after the temporary pair is gone, because it points at a
  // literal and not into the pair.
  return ResultLabel(resultat).In(language);
}

// The chat phrases in the order players pick them. Their order and texts are what devices of
// either language recognise in a received message (GetTranslate).
inline constexpr std::array<TextPair, 20> chatphrases = {
    TextPair{":)", ":)"},
    TextPair{":P", ":P"},
    TextPair{"XD", "XD"},
    TextPair{":D", ":D"},
    TextPair{">_<", ">_<"},
    TextPair{":]", ":]"},
    TextPair{":/", ":/"},
    TextPair{":|", ":|"},
    TextPair{":[", ":["},
    TextPair{":(", ":("},
    TextPair{"Я есть Грунт", "I am Groont"},
    TextPair{"Хмм..", "Hmm.."},
    TextPair{"Привет!", "Hello!"},
    TextPair{"Как дела", "How are you"},
    TextPair{"Спасибо", "Thank you"},
    TextPair{"Хорошо", "Fine"},
    TextPair{"Извините", "Sorry"},
    TextPair{"Не могу играть", "I can not play"},
    TextPair{"Думаю", "I think"},
    TextPair{"Ок", "Ok"},
};

// Gives the whole table with both languages, by reference and without a copy. Position i here is
// the same phrase as position i in the list from index100, so a picked position can be used with
// either.
constexpr const std::array<TextPair, 20>& MessageText() {
  return chatphrases;
}

// The chat phrases in one language, for the phrase picker.
constexpr std::array<std::string_view, 20> index100(int32_t language) {
  std::array<std::string_view, 20> phrases{};
  // The bound is the size of chatphrases, while the result has its own fixed size of 20. The two
  // must change together, along with the return type of MessageText: a longer table would make
  // this loop write past the end of phrases.
  for (size_t i = 0; i < chatphrases.size(); ++i)
    phrases[i] = chatphrases[i].In(language);
  return phrases;
}

// A received chat message in the given language: the first phrase whose Russian or English text
// equals it exactly, shown in that language; any other text unchanged.
std::string GetTranslate(std::string_view text, int32_t language);

// "This app version is not supported", around the app's version string.
std::string index42(std::string_view appVersion, int32_t language);

} // namespace LocalizationText
} // namespace durak
