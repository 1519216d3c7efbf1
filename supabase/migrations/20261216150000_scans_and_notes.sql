-- The cloud copies of each user's scans and reinstall notes. Every row belongs to one user, and
-- row-level security lets a signed-in user reach only their own rows; anonymous callers reach none.

create table public.scans (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  local_scan_id text not null,
  machine_name text,
  platform text,
  scanned_at timestamptz,
  updated_at timestamptz not null default now(),
  deleted_at timestamptz,
  plugin_count integer not null default 0,
  scan_json jsonb not null default '{}'::jsonb,
  created_at timestamptz not null default now(),
  constraint scans_user_id_local_scan_id_key unique (user_id, local_scan_id)
);

create table public.notes (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  note_key text not null,
  note text not null default '',
  updated_at timestamptz not null default now(),
  deleted_at timestamptz,
  created_at timestamptz not null default now(),
  constraint notes_user_id_note_key_key unique (user_id, note_key)
);

-- The scan download reads all of a user's rows newest first; the notes download is served by the
-- unique (user_id, note_key) index.
create index scans_user_id_scanned_at_idx on public.scans (user_id, scanned_at desc);

-- An upload from a computer that holds an older copy must not overwrite a newer row, nor revive
-- a row that another computer deleted (a deletion counts by its updated_at): such an update
-- leaves the stored row as it is, and the next download brings the newer copy back. Equal times
-- let the upload through.
create function public.keep_newer_row() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if new.updated_at < old.updated_at then
    return null;
  end if;
  return new;
end;
$$;

create trigger scans_keep_newer_row
  before update on public.scans
  for each row execute function public.keep_newer_row();

create trigger notes_keep_newer_row
  before update on public.notes
  for each row execute function public.keep_newer_row();

alter table public.scans enable row level security;
alter table public.notes enable row level security;

create policy "Users read their own scans" on public.scans
  for select to authenticated using ((select auth.uid()) = user_id);
create policy "Users add their own scans" on public.scans
  for insert to authenticated with check ((select auth.uid()) = user_id);
create policy "Users change their own scans" on public.scans
  for update to authenticated using ((select auth.uid()) = user_id) with check ((select auth.uid()) = user_id);
create policy "Users remove their own scans" on public.scans
  for delete to authenticated using ((select auth.uid()) = user_id);

create policy "Users read their own notes" on public.notes
  for select to authenticated using ((select auth.uid()) = user_id);
create policy "Users add their own notes" on public.notes
  for insert to authenticated with check ((select auth.uid()) = user_id);
create policy "Users change their own notes" on public.notes
  for update to authenticated using ((select auth.uid()) = user_id) with check ((select auth.uid()) = user_id);
create policy "Users remove their own notes" on public.notes
  for delete to authenticated using ((select auth.uid()) = user_id);

-- The hosted project grants every new table to anon and authenticated by default; only signed-in
-- users may reach these two.
revoke all on table public.scans, public.notes from public, anon, authenticated;
grant select, insert, update, delete on table public.scans, public.notes to authenticated;
revoke all on function public.keep_newer_row() from public, anon, authenticated;
