-- Each account's notes key, only ever stored wrapped: once under a key derived from the account's
-- password, and optionally once more under a recovery code. The forms are the application's own
-- and opaque here. Row-level security lets a signed-in user reach only their own row; nobody
-- deletes one (it goes with its account).
--
-- A replacement (a password change, a recovery) names the revision it was made from:
--   PATCH /rest/v1/note_keys?user_id=eq.<id>&revision=eq.<seen>   (Prefer: return=representation)
-- answers the new row, or no row when another computer replaced it first. The first wrapping is
-- a plain insert, refused as a duplicate (409) when another computer made one first.

create table public.note_keys (
  user_id uuid primary key default auth.uid() references auth.users (id) on delete cascade,
  password_wrapped text not null,
  recovery_wrapped text,
  revision bigint not null default 1,
  updated_at timestamptz not null default now(),
  created_at timestamptz not null default now(),
  constraint note_keys_password_wrapped_size
    check (octet_length(password_wrapped) between 1 and 4096),
  constraint note_keys_recovery_wrapped_size
    check (octet_length(recovery_wrapped) between 1 and 4096)
);

-- The server sets the time and the revision of every write, and keeps the row's owner and birth.
create function private.stamp_note_key_write() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  perform private.refuse_if_larger(octet_length(new.password_wrapped), 4096,
    'A wrapped notes key can be at most 4 KB.', 'The password-wrapped key');
  perform private.refuse_if_larger(octet_length(new.recovery_wrapped), 4096,
    'A wrapped notes key can be at most 4 KB.', 'The recovery-wrapped key');
  new.updated_at := greatest(private.server_time(), case when tg_op = 'UPDATE' then old.updated_at end);
  if tg_op = 'INSERT' then
    new.revision := 1;
  else
    new.revision := old.revision + 1;
    new.user_id := old.user_id;
    new.created_at := old.created_at;
  end if;
  return new;
end;
$$;

create trigger note_keys_stamp_write
  before insert or update on public.note_keys
  for each row execute function private.stamp_note_key_write();

alter table public.note_keys enable row level security;

create policy "Users read their own notes key" on public.note_keys
  for select to authenticated using ((select auth.uid()) = user_id);
create policy "Users add their own notes key" on public.note_keys
  for insert to authenticated with check ((select auth.uid()) = user_id);
create policy "Users replace their own notes key" on public.note_keys
  for update to authenticated using ((select auth.uid()) = user_id) with check ((select auth.uid()) = user_id);

revoke all on table public.note_keys from public, anon, authenticated;
grant select, insert, update on table public.note_keys to authenticated;
revoke all on function private.stamp_note_key_write() from public, anon, authenticated;
