#pragma once
// The one opponent's-well window of a match window: opened when the
// opponent shares its well, placed beside its owner, released without a
// word at the end of the match, freed with the owner. The local match
// window and the online match hold one each; the once-a-match rule is the
// match side's (MatchSide::OpenMirror).
#include <QPointer>

class MatchSide;
class OpponentsFieldOwner;
class TOpponentsField;

class OpponentsFieldSlot {
public:
    // isOnline: which kind of match owns the window.
    OpponentsFieldSlot(OpponentsFieldOwner& owner, bool isOnline);
    ~OpponentsFieldSlot();
    OpponentsFieldSlot(const OpponentsFieldSlot&) = delete;
    OpponentsFieldSlot& operator=(const OpponentsFieldSlot&) = delete;

    // The side's hooks open, read and release the window held here.
    void Serve(MatchSide& side);

    // The open window, or null.
    TOpponentsField* Current() const;
    // A new window, shown and placed beside the owner's window.
    void Open();
    // Goes without telling the opponent; the reference is cleared.
    void Release();

private:
    OpponentsFieldOwner& owner_;
    const bool isOnline_;
    QPointer<TOpponentsField> field_;
};
