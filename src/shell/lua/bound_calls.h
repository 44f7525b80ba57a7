#pragma once

// The quick way of a script's call into a bound class: a method lookup that the compiler of scripts can follow, and
// setters of a node's numbers that skip the Lua C interface once the generated binding's own checks have passed.

struct lua_State;

namespace quellix {

/// Gives every class that the bindings registered so far a lookup written in Lua, which looks in the object's peer,
/// then in each class table of its chain, and leaves anything else (a variable, an index, a miss, a call on a class
/// table) to the binding library's own; and routes the leaf setters of nodes and sprites around the C interface
/// where the compiler's foreign calls are at hand. Run once, after every package of the state has opened.
void speedUpBoundCalls(lua_State* L);

/// Whether the thread is inside a leaf setter that a script called without the C interface: no script may run then,
/// since the state is in the middle of a compiled call.
bool insideLeafCall();

}  // namespace quellix
